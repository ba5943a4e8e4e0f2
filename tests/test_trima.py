"""TRIMA's own worked examples, quirks and mends; the shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox
from average_checks import (arr, assets_match_single_runs, min_data_needs_its_option, options_match_single_runs,
                            refused_restore_keeps_the_state, saved, walk)
from rowkit import assert_bits_equal

trima = kelvox.indicators.trima


def triangular_mean(x, p):
    """Each window's weighted mean computed directly: weights 1, 2, ..., 2, 1
    summed oldest first, divided by their sum."""
    w = np.array([min(k + 1, p - k) for k in range(p)], dtype=np.float64)
    out = []
    for j in range(len(x) - p + 1):
        s = w[0] * x[j]
        for k in range(1, p):
            s += w[k] * x[j + k]
        out.append(s / w.sum())
    return np.array(out)


@pytest.mark.parametrize("period, n, outputs, sums", [
    (3, 4, [2.0, 3.0], (11.0, 0.0, 7.0)),
    (4, 6, [2.5, 3.5, 4.5], (26.0, 0.0, 9.0)),
    (5, 7, [3.0, 4.0, 5.0], (46.0, 7.0, 15.0)),
])
def test_worked_examples(period, n, outputs, sums):
    (out,), state = trima.indicator([np.arange(1.0, n + 1)], [period])
    assert out.tolist() == outputs
    s = saved(state)
    assert (s["state"]["weight_sum"], s["state"]["lead_sum"], s["state"]["trail_sum"]) == sums
    assert s["real"] == list(np.arange(n - period + 2.0, n + 1))
    assert s["multiplier"] == {3: 0.25, 4: 1 / 6, 5: 1 / 9}[period]


def test_saved_state_text():
    _, state = trima.indicator([arr(1, 2, 3, 4)], [3.0])
    assert state.__getstate__() == {
        "inner": '{"real":[3.0,4.0],"state":{"weight_sum":11.0,"lead_sum":0.0,"trail_sum":7.0},'
                 '"multiplier":0.25,"period":3}'}
    assert state.batch_indicator([arr(5)])[0].tolist() == [4.0]


@pytest.mark.parametrize("period", [1.0, 1.9, 2.0, 2.5])
def test_periods_one_and_two_against_a_direct_mean(period):
    """Periods 1 and 2 give exactly the triangular mean of each window (the
    input itself, the mean of the last two) on every path, and never read
    outside a window."""
    p = int(period)
    x = walk(60, 1)
    x[17] = -0.0
    expected = triangular_mean(x, p)
    (out,), state = trima.indicator([x], [period])
    assert_bits_equal(out, expected)
    # Split runs, a value at a time at the end.
    (first,), st = trima.indicator([x[:p]], [period])
    pieces = [first, st.batch_indicator([x[p:30]])[0]] + [st.batch_indicator([x[i:i + 1]])[0] for i in range(30, 60)]
    assert_bits_equal(np.concatenate(pieces), expected)
    assert st.__getstate__() == state.__getstate__()
    s = saved(state)
    assert s["real"] == list(x[len(x) - p + 1:])
    assert s["state"] == ({"weight_sum": 0.0, "lead_sum": 0.0, "trail_sum": 0.0} if p == 1 else
                          {"weight_sum": x[-1], "lead_sum": 0.0, "trail_sum": x[-1]})
    # Lanes: alone, among other periods, at every lane count and length.
    for lanes in (2, 4, 8, 16):
        xs = [walk(n, 100 + n) for n in (p, 9, 40, 17, 3, 60, 22, 8, 5, 31, 12, 2, 19, 7, 44, 10)[:lanes]]
        outs, states = trima.simd_by_assets([[v] for v in xs], [period])
        for v, o, stt in zip(xs, outs, states):
            assert_bits_equal(o[0], triangular_mean(v, p))
            assert stt.__getstate__() == trima.indicator([v], [period])[1].__getstate__()
        sets = [[period], [5.0], [3.0], [period], [2.0], [1.0], [7.9], [4.0]] * 2
        options_match_single_runs(trima, x, sets[:lanes])


def test_longer_periods_against_a_direct_mean():
    x = walk(200, 2)
    for p in (3, 4, 5, 8, 13, 30):
        np.testing.assert_allclose(trima.indicator([x], [p])[0][0], triangular_mean(x, p), rtol=1e-12)


def test_small_examples():
    assert trima.indicator([arr(1, 2, 4, 8)], [2.0])[0][0].tolist() == [1.5, 3.0, 6.0]
    assert trima.indicator([np.arange(1.0, 11.0)], [5.0])[0][0].tolist() == [3.0, 4.0, 5.0, 6.0, 7.0, 8.0]
    (one,), state = trima.indicator([arr(1, 2, 3, 4, 5)], [5.0])
    assert one.tolist() == [3.0] and saved(state)["real"] == [2.0, 3.0, 4.0, 5.0]
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
        trima.indicator([arr(1, 2, 3)], [0.99])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
        trima.indicator([arr()], [0.5])  # the period before the length
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        trima.indicator([arr(1, 2)], [3.0])


def test_a_non_finite_input_stays_in_the_sums():
    x = np.arange(1.0, 21.0)
    x[5] = np.nan
    (out,), state = trima.indicator([x], [4.0])
    assert np.isfinite(out[:2]).all() and not np.isfinite(out[2:]).any()
    assert saved(state)["state"]["weight_sum"] is None  # written as null
    with pytest.raises(RuntimeError, match=r"^Deserialization failed: invalid type: null, expected f64"):
        state.__setstate__(state.__getstate__())


def test_lane_examples():
    xs = [walk(10, 3), walk(7, 4)]
    outs, states = trima.simd_by_assets([[x] for x in xs], [3.0])
    assert [len(o[0]) for o in outs] == [8, 5]
    x = walk(10, 5)
    outs, states = trima.simd_by_options([x], [[5.0], [3.0]])
    assert [len(o[0]) for o in outs] == [6, 8]
    assert [saved(s)["period"] for s in states] == [5, 3]
    x = walk(12, 6)
    outs, states = trima.simd_by_options([x], [[3.0], [4.0], [5.0], [6.0]])
    assert [len(o[0]) for o in outs] == [10, 9, 8, 7]
    assert [saved(s)["multiplier"] for s in states] == [1 / 4, 1 / 6, 1 / 9, 1 / 12]
    assert [saved(s)["real"] for s in states] == [list(x[-k:]) for k in (2, 3, 4, 5)]
    assets_match_single_runs(trima, [x] * 16, [5.0])
    outs, states = trima.simd_by_assets([[x], [x]], [7.9])
    assert len(outs[0][0]) == 6 and saved(states[0])["period"] == 7
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        trima.simd_by_options([walk(5, 7)], [[3.0], [6.0]])
    # Lengths come before the period on the lane paths; NaN is refused after them.
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        trima.simd_by_assets([[walk(5, 7)], [walk(2, 8)]], [3.0])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        trima.simd_by_assets([[walk(5, 7)], [arr()]], [math.nan])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        trima.simd_by_assets([[walk(5, 7)], [walk(5, 8)]], [math.inf])


@pytest.mark.parametrize("opts, expected", [([5.0], 5), ([5.9], 5), ([-3.0], 0), ([5.0, 7.0], 5), ([math.nan], 0),
                                            ([2.0 ** 70], 2 ** 64 - 1)])
def test_min_data(opts, expected):
    assert trima.min_data(opts) == expected


def test_min_data_without_options():
    min_data_needs_its_option(trima)


@pytest.mark.parametrize("inner, message", [
    ('{"real":[],"state":[0.0,0.0,0.0],"multiplier":1.0,"period":0}', "invalid value: integer `0`, expected period >= 1"),
    ('{"real":[1.0],"state":[0.0,0.0,0.0],"multiplier":0.25,"period":3}', "invalid length 1, expected real with 2 elements"),
    ('{"real":[1.0,2.0],"state":[0.0,0.0,0.0],"multiplier":1.0,"period":1}', "invalid length 2, expected real with 0 elements"),
    ('{}', "missing field `real`"),
    ('[[],[0.0,0.0],1.0,1]', "invalid length 2, expected struct State with 3 elements"),
])
def test_restored_state_is_checked(inner, message):
    refused_restore_keeps_the_state(trima, inner, message)


def test_restored_state_of_another_period_continues_as_that_period():
    _, source = trima.indicator([walk(30, 10)], [3.0])
    _, target = trima.indicator([walk(30, 11)], [8.0])
    target.__setstate__(source.__getstate__())
    more = walk(9, 12)
    assert_bits_equal(target.batch_indicator([more])[0], source.batch_indicator([more])[0])


def test_texts():
    _, state = trima.indicator([walk(10, 1)], [5.0])
    assert type(state).__doc__ is None
    assert not hasattr(state, "get_info")
    assert repr(state).startswith("<kelvox.indicators.trima.TrimaState object at ")
    assert not trima.indicator.__doc__ and not trima.info.__doc__ and not trima.min_data.__doc__
    assert not trima.simd_by_options.__doc__
    assert trima.min_data.__text_signature__ == "(options)"
    doc = trima.simd_by_assets.__doc__
    assert doc.startswith("Calculate Triangular Moving Average for multiple assets using SIMD operations")
    assert "ke.indicators.trima.simd_by_assets(inputs, [5.0], None)" in doc
    assert trima.info() == {
        "name": "trima", "full_name": "Triangular Moving Average", "indicator_type": "Trend",
        "inputs": ["real"], "options": ["period"], "outputs": ["trima"], "optional_outputs": [],
        "display_groups": [{"id": "trima", "label": "TRIMA", "display_type": "Overlay", "outputs": ["trima"],
                            "offset": None}],
    }
    assert list(trima.__all__) == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "TrimaState"]
