"""The wma module: its own messages and their order, the optional sma output,
the multi-lane entry points against single runs, and saved states."""
import json

import numpy as np
import pytest

import kelvox as ke
from arrays import arr

wma = ke.indicators.wma


def series(n, k=0):
    i = np.arange(n, dtype=np.float64)
    return 100.0 + 10.0 * np.sin(0.3 * i + k) + 0.01 * k * i


def test_worked_example_outputs_and_state():
    x = arr(1, 2, 3, 4, 5)
    outs, state = wma.indicator([x], [3.0])
    assert [o.tolist() for o in outs] == [[3.3333333333333335, 4.333333333333333]]
    for sel in (None, [], [False]):
        assert len(wma.indicator([x], [3.0], sel)[0]) == 1
    outs, state = wma.indicator([x], [3.0], [True])
    assert [o.tolist() for o in outs] == [[3.3333333333333335, 4.333333333333333], [3.0, 4.0]]
    assert state.__getstate__() == {
        "inner": '{"real":[3.0,4.0,5.0],"multipliers":[0.3333333333333333,6.0,3.0],'
        '"state":{"sum":12.0,"weighted_sum":26.0},"period":3}'
    }
    assert state.batch_indicator([arr(6, 7)])[0].tolist() == [5.333333333333333, 6.333333333333333]
    assert json.loads(state.__getstate__()["inner"])["real"] == [5.0, 6.0, 7.0]
    assert [o.tolist() for o in state.batch_indicator([arr(8)], [True])] == [[7.333333333333333], [7.0]]


@pytest.mark.parametrize(
    "args, exc, message",
    [
        (([arr(1, 2), arr(1, 2)], [3.0, 1.0]), ValueError, "WMA requires 1 input arrays, got 2"),
        (([arr(1, 2, 3, 4)], [3.0, 1.0]), ValueError, "WMA requires exactly 1 option (period)"),
        (([arr(1, 2, 3, 4)], []), ValueError, "WMA requires exactly 1 option (period)"),
        (([arr(1, 2, 3, 4)], [0.0]), ValueError, "Period must be >= 1"),
        (([arr(1, 2, 3, 4)], [float("nan")]), ValueError, "Period must be >= 1"),
        (([arr(1, 2, 3)], [3.0]), RuntimeError, "WMA calculation error: Not enough data input parameter"),
        (([np.arange(10.0)[::2]], [3.0]), TypeError, "The given array is not contiguous or is misaligned."),
    ],
)
def test_indicator_messages_in_check_order(args, exc, message):
    with pytest.raises(exc) as e:
        wma.indicator(*args)
    assert str(e.value) == message


def test_min_data_and_texts():
    assert wma.min_data([10.0]) == 11
    assert wma.min_data([3.7]) == 4
    assert wma.min_data([-2.0]) == 1
    assert wma.min_data([2.0**64]) == 2**64
    for bad in ([], [1.0, 2.0]):
        with pytest.raises(ValueError, match=r"^WMA requires exactly 1 option \(period\)$"):
            wma.min_data(bad)
    assert wma.info() == {
        "name": "wma",
        "full_name": "Weighted Moving Average",
        "indicator_type": "Trend",
        "inputs": ["real"],
        "options": ["period"],
        "outputs": ["wma"],
        "optional_outputs": ["sma"],
        "display_groups": [
            {"id": "wma", "label": "Moving Averages", "display_type": "Overlay", "outputs": ["wma", "sma"],
             "offset": None}
        ],
    }
    _, state = wma.indicator([series(10)], [3.0])
    assert repr(state) == "WmaState(internal)"
    assert state.get_info() == "WMA State - internal state for Weighted Moving Average"
    assert type(state).__doc__ == "WMA State wrapper for Python"
    assert wma.info.__doc__ == "Get WMA info"
    assert wma.simd_by_options.__doc__ is None or wma.simd_by_options.__doc__ == ""


def test_batch_indicator_errors_leave_the_state():
    _, state = wma.indicator([series(10)], [3.0])
    before = state.__getstate__()
    with pytest.raises(ValueError, match=r"^WMA requires 1 input arrays, got 2$"):
        state.batch_indicator([arr(1), arr(2)])
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([arr()])
    with pytest.raises(TypeError, match=r"^The given array is not contiguous or is misaligned\.$"):
        state.batch_indicator([np.arange(10.0)[::2]])
    assert state.__getstate__() == before


@pytest.mark.parametrize("n", [2, 4, 8, 16])
@pytest.mark.parametrize("sel", [None, [True]])
def test_simd_runs_equal_single_runs(n, sel):
    assets = [[series(12 + 9 * k, k)] for k in range(n)]
    outs, states = wma.simd_by_assets(assets, [10.0], sel)
    for k in range(n):
        single, st = wma.indicator(assets[k], [10.0], sel)
        assert len(outs[k]) == len(single) == (2 if sel else 1)
        for a, b in zip(outs[k], single):
            assert np.array_equal(a, b)
        assert states[k].__getstate__() == st.__getstate__()
    x = series(64)
    sets = [[1.0 + 3.0 * k] for k in range(n)]
    outs, states = wma.simd_by_options([x], sets, sel)
    for k in range(n):
        single, st = wma.indicator([x], sets[k], sel)
        assert len(outs[k]) == len(single)
        for a, b in zip(outs[k], single):
            assert np.array_equal(a, b)
        assert states[k].__getstate__() == st.__getstate__()


@pytest.mark.parametrize(
    "call, exc, message",
    [
        (lambda: wma.simd_by_assets([], [3.0]), ValueError, "No assets provided"),
        (lambda: wma.simd_by_assets([[arr(1)]] * 3, [3.0]), ValueError,
         "SIMD by assets only supports 2, 4, 8, or 16 assets. Got 3"),
        (lambda: wma.simd_by_assets([[arr(1)], [arr(1), arr(1)]], [3.0]), ValueError,
         "Asset 1 expected 1 inputs, got 2"),
        (lambda: wma.simd_by_assets([[arr(1)]] * 2, []), ValueError, "Expected 1 options, got 0"),
        (lambda: wma.simd_by_assets([[arr(1, 2)]] * 2, [0.5]), RuntimeError,
         "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: wma.simd_by_assets([[arr(1, 2)], [arr()]], [0.5]), RuntimeError,
         "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: wma.simd_by_assets([[arr(1, 2)]] * 2, [float("nan")]), RuntimeError,
         "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: wma.simd_by_options([arr(1)], []), ValueError, "No options provided"),
        (lambda: wma.simd_by_options([arr(1)], [[3.0]] * 3), ValueError,
         "SIMD by options only supports 2, 4, 8, or 16 options. Got 3"),
        (lambda: wma.simd_by_options([arr(1)], [[3.0], [3.0, 1.0]]), ValueError,
         "Option set 1 expected 1 values, got 2"),
        (lambda: wma.simd_by_options([series(10)], [[3.0], [20.0]]), RuntimeError,
         "SIMD by options calculation failed: NotEnoughData"),
        (lambda: wma.simd_by_options([series(10)], [[3.0], [0.5]]), RuntimeError,
         "SIMD by options calculation failed: InvalidOptions"),
        (lambda: wma.simd_by_options([series(10)], [[0.5], [30.0]]), RuntimeError,
         "SIMD by options calculation failed: NotEnoughData"),
        (lambda: wma.simd_by_options([series(10)], [[float("nan")], [3.0]]), RuntimeError,
         "SIMD by options calculation failed: InvalidOptions"),
    ],
)
def test_simd_messages(call, exc, message):
    with pytest.raises(exc) as e:
        call()
    assert str(e.value) == message


def test_saved_state_round_trip_and_refusals():
    x = series(40)
    _, a = wma.indicator([x[:20]], [6.0])
    _, b = wma.indicator([x[:25]], [9.0])
    b.__setstate__(a.__getstate__())
    assert np.array_equal(a.batch_indicator([x[20:]])[0], b.batch_indicator([x[20:]])[0])
    before = b.__getstate__()
    with pytest.raises(ValueError, match=r"^Missing 'inner' key in state$"):
        b.__setstate__({})
    # A window that does not match its period would be read out of bounds:
    # refused, and the old state stays.
    bad = '{"real":[1,2,3],"multipliers":[0.5,3,2],"state":{"sum":0,"weighted_sum":0},"period":2}'
    with pytest.raises(RuntimeError) as e:
        b.__setstate__({"inner": bad})
    assert str(e.value).startswith("Deserialization error: invalid length 3, expected real with 2 elements")
    zero = '{"real":[],"multipliers":[1,1,1],"state":[0,0],"period":0}'
    with pytest.raises(RuntimeError, match=r"^Deserialization error: "):
        b.__setstate__({"inner": zero})
    assert b.__getstate__() == before
    # The nested sums may come in their array form.
    b.__setstate__({"inner": '{"real":[1,2],"multipliers":[0.5,3,2],"state":[3.0,5.0],"period":2}'})
    assert b.batch_indicator([arr(3)])[0].tolist() == [8.0 / 3.0]
    # After a NaN input the sums are NaN, saved as null, and cannot come back.
    _, c = wma.indicator([arr(1, 2, float("nan"), 4, 5)], [2.0])
    with pytest.raises(RuntimeError, match=r"^Deserialization error: invalid type: null, expected f64"):
        b.__setstate__(c.__getstate__())
