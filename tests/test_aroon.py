"""AROON's and the Aroon oscillator's worked examples, messages, saved texts,
quirks and mends; the shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr

aroon = kelvox.indicators.aroon
aroonosc = kelvox.indicators.aroonosc

EXAMPLE_STATE = ('{"high":[11.0,10.0,12.0],"low":[4.0,7.0,3.0],"state":{"min_state":{"min":3.0,"trail":0},'
                 '"max_state":{"max":12.0,"trail":0}},"period":3,"multiplier":33.333333333333336}')


def bars(n, seed):
    rng = np.random.default_rng(seed)
    mid = 100.0 + np.cumsum(rng.normal(0.0, 1.0, n))
    return mid + rng.uniform(0.0, 1.0, n), mid - rng.uniform(0.0, 1.0, n)


def test_worked_examples():
    (down, up), _ = aroon.indicator([arr(1, 2, 3, 2, 1), arr(0, 1, 2, 1, 0)], [2.0])
    assert down.tolist() == [0.0, 100.0, 100.0] and up.tolist() == [100.0, 50.0, 0.0]
    h, l = arr(10, 11, 12, 11, 10, 12), arr(5, 4, 6, 4, 7, 3)
    (down, up), state = aroon.indicator([h, l], [3.0])
    assert down.tolist() == [100.0, 66.66666666666667, 100.0]
    assert up.tolist() == [66.66666666666667, 33.333333333333336, 100.0]
    assert state.__getstate__() == {"inner": EXAMPLE_STATE}
    (osc, d2, u2), s2 = aroonosc.indicator([h, l], [3.0], [True, True])
    assert osc.tolist() == (up - down).tolist() and d2.tolist() == down.tolist() and u2.tolist() == up.tolist()
    assert s2.__getstate__() == {"inner": EXAMPLE_STATE}
    for outs, states in (aroon.simd_by_assets([[h, l], [h, l]], [3.0]), aroon.simd_by_options([h, l], [[3.0], [3.0]])):
        assert [o.tolist() for o in outs[1]] == [down.tolist(), up.tolist()]
        assert states[1].__getstate__() == {"inner": EXAMPLE_STATE}


@pytest.mark.parametrize("period, top", [(11, 100.00000000000001), (14, 100.0), (97, 99.99999999999999)])
def test_the_top_value_is_multiplier_times_period(period, top):
    x = np.arange(float(period + 5))
    (down, up), _ = aroon.indicator([x + 1.0, x], [float(period)])
    assert set(up.tolist()) == {top} and set(down.tolist()) == {0.0}
    osc = aroonosc.indicator([x + 1.0, x], [float(period)])[0][0]
    assert set(osc.tolist()) == {top}
    (down, up), _ = aroon.indicator([np.full(period + 5, 3.0), np.full(period + 5, 2.0)], [float(period)])
    assert set(down.tolist()) == set(up.tolist()) == {top}


def test_oscillator_subtracts_the_two_products():
    high = arr(1, 2, 3, 4, 5, 6, 8, 7)
    low = arr(8, 7, 6, 5, 4, 3, 2, 1)
    (osc,), _ = aroonosc.indicator([high, low], [7.0])
    assert osc.tolist() == [100.0 / 7.0 * 6.0 - 100.0 / 7.0 * 7.0] == [-14.285714285714278]


def test_period_one_and_short_series():
    h, l = bars(30, 1)
    (down, up), _ = aroon.indicator([h, l], [1.9])
    assert up.tolist() == [100.0 if a >= b else 0.0 for a, b in zip(h[1:], h[:-1])]
    assert down.tolist() == [100.0 if a <= b else 0.0 for a, b in zip(l[1:], l[:-1])]
    (one, _), _ = aroon.indicator([h[:15], l[:15]], [14.0])
    assert len(one) == 1
    with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
        aroon.indicator([h[:14], l[:14]], [14.0])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        aroonosc.indicator([h[:14], l[:14]], [14.0])


@pytest.mark.parametrize("period, aroon_error, osc_error", [
    (0.5, "Invalid options provided", "InvalidOptions"), (math.nan, "Invalid options provided", "InvalidOptions"),
    (2.0 ** 64, "Not enough data input parameter", "NotEnoughData"),
    (math.inf, "Not enough data input parameter", "NotEnoughData")])
def test_bad_periods_on_every_path(period, aroon_error, osc_error):
    h, l = bars(40, 2)
    with pytest.raises(ValueError, match=rf"^Calculation error: {aroon_error}$"):
        aroon.indicator([h, l], [period])
    with pytest.raises(RuntimeError, match=rf"^Indicator calculation failed: {osc_error}$"):
        aroonosc.indicator([h, l], [period])
    for mod in (aroon, aroonosc):
        with pytest.raises(RuntimeError, match=rf"^SIMD by assets calculation failed: {osc_error}$"):
            mod.simd_by_assets([[h, l], [h, l]], [period])
        with pytest.raises(RuntimeError, match=rf"^SIMD by options calculation failed: {osc_error}$"):
            mod.simd_by_options([h, l], [[3.0], [period]])


def test_lane_paths_check_lengths_first():
    h, l = bars(20, 3)
    for mod in (aroon, aroonosc):
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
            mod.simd_by_assets([[h, l], [arr(), arr()]], [0.5])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidInputs$"):
            mod.simd_by_assets([[h, l[:-1]], [h[:5], l[:5]]], [10.0])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
            mod.simd_by_options([h[:5], l[:5]], [[0.5], [10.0]])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
            mod.simd_by_options([h, l], [[0.5], [10.0]])


def test_messages_and_counts():
    h, l = bars(20, 4)
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        aroon.indicator([h], [14.0, 1.0])
    with pytest.raises(ValueError, match=r"^AROON requires 2 input arrays, got 1$"):
        aroon.indicator([h], [14.0])
    with pytest.raises(ValueError, match=r"^Expected 2 inputs, got 1$"):
        aroon.simd_by_options([h], [[14.0], [3.0]])
    with pytest.raises(ValueError, match=r"^Expected 2 inputs, got 1$"):
        aroonosc.indicator([h], [14.0, 3.0])
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        aroonosc.indicator([h, l], [14.0, 3.0])
    _, state = aroon.indicator([h, l], [5.0])
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([arr(), arr()])
    with pytest.raises(RuntimeError, match=r"^Calculation error: Invalid inputs provided for the indicator calculation$"):
        state.batch_indicator([arr(1, 2), arr(1)])
    assert [len(o) for o in state.batch_indicator([arr(101.0), arr(99.0)])] == [1, 1]


@pytest.mark.parametrize("mod, options, expected", [
    (aroon, [14.0], 15), (aroon, [0.0], 1), (aroon, [math.nan], 1), (aroon, [math.inf], 2 ** 64),
    (aroonosc, [14.0], 15), (aroonosc, [14.7], 15), (aroonosc, [14.0, 3.0], 15), (aroonosc, [-2.0], 1)])
def test_min_data(mod, options, expected):
    assert mod.min_data(options) == expected


def test_min_data_counts():
    for mod in (aroon, aroonosc):
        with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
            mod.min_data([])
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        aroon.min_data([14.0, 1.0])


@pytest.mark.parametrize("sel, count", [(None, 1), ([], 1), ([False], 1), ([True], 2), ([False, True], 2),
                                        ([True, True, True], 3)])
def test_oscillator_selections(sel, count):
    h, l = bars(40, 5)
    (down, up), _ = aroon.indicator([h, l], [10.0])
    outs, _ = aroonosc.indicator([h, l], [10.0], sel)
    assert len(outs) == count
    want = [up - down] + [x for x, on in zip((down, up), (sel or []) + [False, False]) if on]
    assert [o.tolist() for o in outs] == [w.tolist() for w in want]
    lane_outs, _ = aroonosc.simd_by_assets([[h, l], [h, l]], [10.0], sel)
    assert [o.tolist() for o in lane_outs[0]] == [w.tolist() for w in want]


def test_lanes_equal_single_runs_nan_bars_included():
    # One rule on every path: a window holding NaN bars gives the same ages
    # whichever entry point computed it.
    series = [bars(n, 10 + n) for n in (100, 60, 80, 100)]
    for h, l in series:
        h[[7, 30, 31]] = math.nan
        l[[12, 30, 44]] = math.nan
    for mod, sel in ((aroon, None), (aroonosc, [True, True])):
        for period in (3.0, 10.0, 14.0, 15.0, 30.0):
            outs, states = mod.simd_by_assets([[h, l] for h, l in series], [period], sel)
            for (h, l), o, s in zip(series, outs, states):
                single, single_state = mod.indicator([h, l], [period], sel)
                assert [a.tobytes() for a in o] == [b.tobytes() for b in single]
                assert s.__getstate__() == single_state.__getstate__()
        h, l = series[0]
        periods = [5.0, 20.0, 13.0, 14.0]
        outs, _ = mod.simd_by_options([h, l], [[p] for p in periods], sel)
        for p, o in zip(periods, outs):
            assert [a.tobytes() for a in o] == [b.tobytes() for b in mod.indicator([h, l], [p], sel)[0]]
    outs, _ = aroonosc.simd_by_assets([[h, l] for h, l in bars_list(4)], [14.0])
    assert [len(o[0]) for o in outs] == [16, 36, 26, 6]


def bars_list(k):
    return [bars(n, n) for n in (30, 50, 40, 20)][:k]


@pytest.mark.parametrize("mod", [aroon, aroonosc])
@pytest.mark.parametrize("inner, message", [
    ('{"high":[1.0,2.0],"low":[1.0,2.0,3.0],"state":{"min_state":{"min":1.0,"trail":0},'
     '"max_state":{"max":3.0,"trail":0}},"period":3,"multiplier":33.3}', "invalid length 2, expected high with 3 elements"),
    ('{"high":[1.0,2.0,3.0],"low":[1.0,2.0,3.0],"state":{"min_state":{"min":1.0,"trail":4},'
     '"max_state":{"max":3.0,"trail":0}},"period":3,"multiplier":33.3}', "invalid value: integer `4`, expected trail at most 3"),
    ('{"high":[],"low":[],"state":{"min_state":{"min":1.0,"trail":0},'
     '"max_state":{"max":3.0,"trail":0}},"period":0,"multiplier":1.0}', "invalid value: integer `0`, expected period >= 1"),
    ('{"high":[1.0,2.0,3.0],"low":[1.0,2.0,3.0],"state":{"min_state":{"min":1.0,"trail":0},'
     '"max_state":{"max":3.0,"trail":0}},"period":3}', "missing field `multiplier`"),
    ('{"high":[1.0,2.0,3.0],"low":[1.0,2.0,3.0],"state":{"min_state":{"min":1.0,"trail":0},'
     '"max_state":{"max":3.0,"trail":0}},"period":3,"multiplier":1.0,"multiplier":1.0}', "duplicate field `multiplier`"),
    ('{"high":[1.0,2.0,3.0],"low":[1.0,2.0,3.0],"state":{"min_state":{"min":1.0,"trail":0},'
     '"max_state":{"max":3.0,"trail":0}},"period":3,"multiplier":33.3}',
     "invalid value: floating point `33.3`, expected multiplier equal to 33.333333333333336"),
])
def test_refused_restores_keep_the_old_state(mod, inner, message):
    _, state = mod.indicator(list(bars(20, 6)), [3.0])
    before = state.__getstate__()
    prefix = "Deserialization error: " if mod is aroon else "Deserialization failed: "
    with pytest.raises(RuntimeError) as err:
        state.__setstate__({"inner": inner})
    assert str(err.value).startswith(prefix + message)
    assert state.__getstate__() == before


def test_a_trail_of_the_period_is_restored():
    # Rising lows keep the lowest low on the window's oldest bar, age = period.
    x = np.arange(20.0)
    _, state = aroon.indicator([x + 1.0, x], [5.0])
    saved = json.loads(state.__getstate__()["inner"])
    assert saved["state"]["min_state"]["trail"] == 5
    _, other = aroon.indicator(list(bars(20, 7)), [5.0])
    other.__setstate__(state.__getstate__())
    assert [a.tolist() for a in other.batch_indicator([arr(30.0), arr(29.0)])] == \
        [a.tolist() for a in state.batch_indicator([arr(30.0), arr(29.0)])]
    # An unknown key is skipped.
    other.__setstate__({"inner": state.__getstate__()["inner"][:-1] + ',"note":1}'})


def test_info_and_docstrings():
    assert aroon.info()["display_groups"] == [
        {"id": "aroon", "label": "AROON", "display_type": "Indicator", "outputs": ["aroon_down", "aroon_up"],
         "offset": None}]
    assert [g["id"] for g in aroonosc.info()["display_groups"]] == ["aroonosc", "aroon_down_aroon_up"]
    assert aroon.indicator.__doc__.startswith("Calculate AROON (Aroon Trend Indicator)\n\nThe Aroon indicator")
    assert aroon.info.__doc__ == "Get AROON indicator information"
    assert aroon.min_data.__doc__ == "Get minimum data length required for AROON calculation"
    assert aroon.AroonState.__doc__ == "AROON State wrapper for Python"
    _, state = aroon.indicator(list(bars(20, 8)), [5.0])
    assert state.get_info() == "AROON State - internal state for Aroon Trend Indicator"
    assert not aroon.simd_by_options.__doc__
    assert aroonosc.simd_by_assets.__doc__.startswith("Calculate AROONOSC")
    assert not aroonosc.indicator.__doc__ and aroonosc.AroonoscState.__doc__ is None
    assert not hasattr(aroonosc.AroonoscState, "get_info")
