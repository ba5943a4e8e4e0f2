"""Ichimoku's worked examples, messages, saved texts, quirks and mends; the
shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr

ich = kelvox.indicators.ichimoku


def bars(n, seed):
    rng = np.random.default_rng(seed)
    close = 100.0 + np.cumsum(rng.normal(0.0, 1.0, n))
    return close + rng.uniform(0.0, 1.0, n), close - rng.uniform(0.0, 1.0, n), close


def mid(h, l, w, i):
    return (l[i - w + 1:i + 1].min() + h[i - w + 1:i + 1].max()) * 0.5


def test_lines_and_their_alignment():
    h, l, c = bars(78, 1)
    outs, _ = ich.indicator([h, l, c], [9.0, 26.0], [True])
    assert [len(o) for o in outs] == [70, 53, 27, 27, 78]
    conv, base, a, b, lag = outs
    assert conv.tolist() == [mid(h, l, 9, 8 + k) for k in range(70)]
    assert base.tolist() == [mid(h, l, 26, 25 + k) for k in range(53)]
    assert b.tolist() == [mid(h, l, 52, 51 + k) for k in range(27)]
    assert a.tolist() == [(base[26 + k] + conv[43 + k]) * 0.5 for k in range(27)]
    assert np.array_equal(lag, c)
    assert len(ich.indicator([h, l, c], [9.0, 26.0], [True, True])[0]) == 5
    for sel in (None, [], [False]):
        assert len(ich.indicator([h, l, c], [9.0, 26.0], sel)[0]) == 4


def test_options_and_lengths():
    h, l, c = bars(40, 2)
    for opts in ([10.0, 10.0], [0.5, 10.0], [math.nan, 10.0], [2.0, math.nan]):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
            ich.indicator([h, l, c], opts)
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
        ich.indicator([h[:5], l[:5], c[:5]], [26.0, 9.0])
    outs, _ = ich.indicator([h[:4], l[:4], c[:4]], [1.5, 1.9])
    assert [len(o) for o in outs] == [4, 4, 3, 3]
    outs, _ = ich.indicator([h[:7], l[:7], c[:7]], [1.0, 2.5])
    assert [len(o) for o in outs] == [7, 6, 4, 4]
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        ich.indicator([h[:6], l[:6], c[:6]], [1.0, 2.5])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidInputs$"):
        ich.indicator([h, l, c[:-1]], [2.0, 5.0])
    conv, base, _, _ = ich.indicator([h, l, c], [2.2, 2.8])[0]
    assert np.array_equal(conv, base)


@pytest.mark.parametrize("options, expected", [([9, 26], 78), ([0, 2.5], 7), ([5, 26, 99], 78), ([1, math.nan], 0),
                                               ([1, math.inf], 2 ** 65 - 2)])
def test_min_data(options, expected):
    assert ich.min_data(options) == expected


def test_min_data_needs_the_long_period():
    with pytest.raises(ValueError, match=r"^Expected 2 options, got 1$"):
        ich.min_data([9.0])


def test_messages():
    h, l, c = bars(80, 3)
    with pytest.raises(ValueError, match=r"^Expected 3 inputs, got 2$"):
        ich.indicator([h, l], [9.0, 26.0])
    with pytest.raises(ValueError, match=r"^Expected 2 options, got 1$"):
        ich.indicator([h, l, c], [9.0])
    with pytest.raises(ValueError, match=r"^Asset 1 expected 3 inputs, got 2$"):
        ich.simd_by_assets([[h, l, c], [h, l]], [9.0, 26.0])
    with pytest.raises(ValueError, match=r"^Option set 1 expected 2 values, got 1$"):
        ich.simd_by_options([h, l, c], [[9.0, 26.0], [7.0]])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        ich.simd_by_assets([[h, l, c], [h, l, c]], [26.0, 9.0])
    # The assets' lengths are tested before the options.
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        ich.simd_by_assets([[h, l, c], [h[:5], l[:5], c[:5]]], [26.0, 9.0])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        ich.simd_by_options([h[:20], l[:20], c[:20]], [[0.5, 10.0], [2.0, 5.0]])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
        ich.simd_by_options([h, l, c], [[2.0, 5.0], [math.nan, 10.0]])


def test_continuation():
    h, l, c = bars(120, 4)
    whole, _ = ich.indicator([h, l, c], [9.0, 26.0], [True])
    _, state = ich.indicator([h[:80], l[:80], c[:80]], [9.0, 26.0])
    before = state.__getstate__()
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        state.batch_indicator([arr(), arr(), arr()])
    assert state.__getstate__() == before
    first = state.batch_indicator([h[80:85], l[80:85], c[80:85]], [True])
    assert [len(o) for o in first] == [5] * 5
    rest = state.batch_indicator([h[85:], l[85:], c[85:]], [True])
    for k in range(4):
        assert np.concatenate([first[k], rest[k]]).tolist() == whole[k][-40:].tolist()
    assert np.concatenate([first[4], rest[4]]).tolist() == c[80:].tolist()


def test_lanes_equal_single_runs_nan_bars_included():
    series = [bars(n, 10 + n) for n in (100, 80, 90, 100)]
    for h, l, _ in series:
        h[[30, 55]] = math.nan
        l[[31, 70]] = math.nan
    outs, states = ich.simd_by_assets([list(s) for s in series], [9.0, 26.0], [True])
    for s, o, st in zip(series, outs, states):
        single, single_state = ich.indicator(list(s), [9.0, 26.0], [True])
        assert [a.tobytes() for a in o] == [b.tobytes() for b in single]
        assert st.__getstate__() == single_state.__getstate__()
    sets = [[9.0, 26.0], [2.0, 5.0], [20.0, 21.0], [1.0, 2.5]]
    outs, _ = ich.simd_by_options(list(series[0]), sets)
    for o, opts in zip(outs, sets):
        assert [a.tobytes() for a in o] == [b.tobytes() for b in ich.indicator(list(series[0]), opts)[0]]
    assert [len(x) for x in ich.simd_by_options(list(bars(78, 5)), [[9.0, 26.0], [2.0, 5.0]])[0][1]] == [77, 74, 69, 69]


def saved(state):
    return json.loads(state.__getstate__()["inner"])


@pytest.mark.parametrize("edit, message", [
    (lambda s: s.update(periods=[[9, 8], [26, 25]]), "invalid length 2, expected a tuple of size 3"),
    (lambda s: s.update(periods=[[9, 8], [26, 25], [50, 49]]), "invalid value: integer `50`, expected periods[2][0] equal to 52"),
    (lambda s: s.update(periods=[[30, 29], [26, 25], [52, 51]]), "invalid value: integer `30`, expected periods[0][0] at most periods[1][0] 26"),
    (lambda s: s.update(periods=[[9, 9], [26, 25], [52, 51]]), "invalid value: integer `9`, expected periods[0][1] equal to 8"),
    (lambda s: s.update(high=s["high"][1:]), "invalid length 50, expected high with 51 elements"),
    (lambda s: s["state"]["long_max_state"].update(trail=52), "invalid value: integer `52`, expected trail below 52"),
    (lambda s: s.pop("state"), "missing field `state`"),
])
def test_refused_restores_keep_the_old_state(edit, message):
    _, state = ich.indicator(list(bars(80, 6)), [9.0, 26.0])
    before = state.__getstate__()
    text = saved(state)
    edit(text)
    with pytest.raises(RuntimeError) as err:
        state.__setstate__({"inner": json.dumps(text, separators=(",", ":"))})
    assert str(err.value).startswith("Deserialization failed: " + message), str(err.value)
    assert state.__getstate__() == before


def test_saved_text_forms():
    _, state = ich.indicator(list(bars(80, 7)), [9.0, 26.0])
    s = saved(state)
    assert list(s) == ["periods", "high", "low", "state"] and s["periods"] == [[9, 8], [26, 25], [52, 51]]
    assert list(s["state"]) == ["short_min_state", "short_max_state", "medium_min_state", "medium_max_state",
                                "long_min_state", "long_max_state"]
    as_array = [s["periods"], s["high"], s["low"], [s["state"][k] for k in s["state"]]]
    twin = ich.indicator(list(bars(80, 8)), [9.0, 26.0])[1]
    twin.__setstate__({"inner": json.dumps(as_array)})
    assert twin.__getstate__() == state.__getstate__()
    with pytest.raises(RuntimeError, match=r"struct IndicatorState with 4 elements"):
        twin.__setstate__({"inner": json.dumps(as_array[:3])})
    with pytest.raises(RuntimeError, match=r"^Deserialization failed: "):
        twin.__setstate__({"inner": "{}"})
    with pytest.raises(ValueError, match=r"^Missing 'inner' key in state$"):
        twin.__setstate__({})


def test_info():
    groups = ich.info()["display_groups"]
    assert [(g["id"], g["offset"], g["display_type"]) for g in groups] == [
        ("Conversion_Base", None, "Overlay"), ("leading", "+long_period", "Overlay"), ("close", "-long_period", "Price")]
    assert groups[0]["label"] == "Tenkan-sel & Kijun-sen"
    assert ich.__all__ == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "IchimokuState"]
    assert ich.IchimokuState.__doc__ is None and not ich.simd_by_assets.__doc__
