"""The wilders module (second wording): messages and their order, min_data,
the multi-lane entry points against single runs, and saved states."""
import json

import numpy as np
import pytest

import kelvox as ke
from arrays import arr

wilders = ke.indicators.wilders


def series(n, k=0):
    i = np.arange(n, dtype=np.float64)
    return 100.0 + 10.0 * np.sin(0.3 * i + k) + 0.01 * k * i


def test_values_state_and_continuation():
    x = arr(100, 101, 102, 103, 104, 105)
    outs, state = wilders.indicator([x], [5.0])
    # Seed 102 (the mean of the first five), then one step with m = 0.8.
    assert len(outs[0]) == 1
    assert outs[0][0] == pytest.approx(102.6, abs=1e-12)
    inner = json.loads(state.__getstate__()["inner"])
    assert list(inner) == ["multipliers", "wilders"]
    assert inner["multipliers"] == [0.8, 0.19999999999999996]
    assert len(state.batch_indicator([arr(1, 2, 3)])[0]) == 3
    # 14.7 works as 14; len 15 gives one value, len 14 not enough.
    assert np.array_equal(wilders.indicator([series(40)], [14.7])[0][0], wilders.indicator([series(40)], [14.0])[0][0])
    assert len(wilders.indicator([series(15)], [14.0])[0][0]) == 1


@pytest.mark.parametrize(
    "args, exc, message",
    [
        (([arr(1, 2), arr(1, 2)], [14.0, 1.0]), ValueError, "Expected 1 inputs, got 2"),
        (([arr(1, 2)], [14.0, 2.0]), ValueError, "Expected 1 options, got 2"),
        (([arr(1, 2)], []), ValueError, "Expected 1 options, got 0"),
        (([arr(1, 2)], [0.5]), RuntimeError, "Indicator calculation failed: InvalidOptions"),
        (([arr()], [0.5]), RuntimeError, "Indicator calculation failed: InvalidOptions"),
        (([arr(1, 2)], [float("nan")]), RuntimeError, "Indicator calculation failed: InvalidOptions"),
        (([series(14)], [14.0]), RuntimeError, "Indicator calculation failed: NotEnoughData"),
        (([series(14)], [2.0**64]), RuntimeError, "Indicator calculation failed: NotEnoughData"),
        (([np.arange(10.0)[::2]], [3.0]), TypeError, "The given array is not contiguous or is misaligned."),
    ],
)
def test_indicator_messages_in_check_order(args, exc, message):
    with pytest.raises(exc) as e:
        wilders.indicator(*args)
    assert str(e.value) == message


def test_min_data():
    assert wilders.min_data([14.0]) == 15
    assert wilders.min_data([14.7]) == 15
    assert wilders.min_data([-3.0]) == 1
    assert wilders.min_data([0.5]) == 1
    assert wilders.min_data([float("nan")]) == 1
    assert wilders.min_data([14.0, 99.0]) == 15
    assert wilders.min_data([2.0**64]) == 2**64
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        wilders.min_data([])


def test_info_and_class():
    assert wilders.info() == {
        "name": "wilders",
        "full_name": "Wilder's Smoothing",
        "indicator_type": "Trend",
        "inputs": ["real"],
        "options": ["period"],
        "outputs": ["wilders"],
        "optional_outputs": [],
        "display_groups": [
            {"id": "wilders", "label": "WILDERS", "display_type": "Overlay", "outputs": ["wilders"], "offset": None}
        ],
    }
    _, state = wilders.indicator([series(20)], [3.0])
    cls = type(state)
    assert cls.__name__ == "WildersState"
    assert cls.__doc__ is None
    assert not hasattr(state, "get_info")
    assert "(internal)" not in repr(state)
    assert list(wilders.__all__) == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "WildersState"]
    doc = wilders.simd_by_assets.__doc__
    assert doc.startswith("Calculate Wilders Moving Average for multiple assets using SIMD operations")
    assert "ke.indicators.wilders.simd_by_assets(inputs, options, None)" in doc
    assert doc.endswith("For other numbers of assets, use the regular indicator function for each asset individually.")


def test_batch_indicator_errors_leave_the_state():
    _, state = wilders.indicator([series(20)], [3.0])
    before = state.__getstate__()
    with pytest.raises(ValueError, match=r"^Expected 1 inputs, got 0$"):
        state.batch_indicator([])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        state.batch_indicator([arr()])
    assert state.__getstate__() == before


@pytest.mark.parametrize("n", [2, 4, 8, 16])
def test_simd_runs_equal_single_runs(n):
    assets = [[series(20 + 5 * k, k)] for k in range(n)]
    outs, states = wilders.simd_by_assets(assets, [14.0])
    for k in range(n):
        single, st = wilders.indicator(assets[k], [14.0])
        assert np.array_equal(outs[k][0], single[0])
        assert states[k].__getstate__() == st.__getstate__()
    x = series(60)
    sets = [[float(p)] for p in (3, 10, 1, 14.9, 5, 30, 2, 7, 8, 9, 11, 12, 13, 40, 4, 6)[:n]]
    outs, states = wilders.simd_by_options([x], sets)
    for k in range(n):
        single, st = wilders.indicator([x], sets[k])
        assert np.array_equal(outs[k][0], single[0])
        assert states[k].__getstate__() == st.__getstate__()


@pytest.mark.parametrize(
    "call, exc, message",
    [
        (lambda: wilders.simd_by_assets([], [14.0]), ValueError, "No assets provided"),
        (lambda: wilders.simd_by_assets([[arr(1)]] * 3, [14.0]), ValueError,
         "SIMD by assets only supports 2, 4, 8, or 16 assets. Got 3"),
        (lambda: wilders.simd_by_assets([[arr(1)], [arr(1)], [arr(1), arr(2)], [arr(1)]], [14.0, 1.0]), ValueError,
         "Asset 2 expected 1 inputs, got 2"),
        (lambda: wilders.simd_by_assets([[arr(1)]] * 4, [14.0, 1.0]), ValueError, "Expected 1 options, got 2"),
        (lambda: wilders.simd_by_options([arr(1)], []), ValueError, "No options provided"),
        (lambda: wilders.simd_by_options([arr(1), arr(2)], [[14.0], [10.0]]), ValueError, "Expected 1 inputs, got 2"),
        (lambda: wilders.simd_by_options([arr(1)], [[14.0], [10.0, 2.0]]), ValueError,
         "Option set 1 expected 1 values, got 2"),
        # Lengths before the period: an empty asset with 0.5 is NotEnoughData.
        (lambda: wilders.simd_by_assets([[arr(1, 2)], [arr()]], [0.5]), RuntimeError,
         "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: wilders.simd_by_assets([[arr(1, 2)], [arr(1)]], [0.5]), RuntimeError,
         "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: wilders.simd_by_assets([[arr(1, 2)], [arr(1)]], [float("nan")]), RuntimeError,
         "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: wilders.simd_by_assets([[arr(1, 2)], [arr(1)]], [float("inf")]), RuntimeError,
         "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: wilders.simd_by_options([series(12)], [[0.5], [10.0]]), RuntimeError,
         "SIMD by options calculation failed: InvalidOptions"),
        (lambda: wilders.simd_by_options([series(5)], [[0.5], [10.0]]), RuntimeError,
         "SIMD by options calculation failed: NotEnoughData"),
        (lambda: wilders.simd_by_options([series(12)], [[float("nan")], [10.0]]), RuntimeError,
         "SIMD by options calculation failed: InvalidOptions"),
        (lambda: wilders.simd_by_options([series(12)], [[2.0**64], [10.0]]), RuntimeError,
         "SIMD by options calculation failed: NotEnoughData"),
    ],
)
def test_simd_messages(call, exc, message):
    with pytest.raises(exc) as e:
        call()
    assert str(e.value) == message


def test_saved_state_round_trip_and_refusals():
    x = series(40)
    _, a = wilders.indicator([x[:20]], [6.0])
    _, b = wilders.indicator([x[:25]], [9.0])
    b.__setstate__({"inner": a.__getstate__()["inner"], "more": "x"})
    assert np.array_equal(a.batch_indicator([x[20:]])[0], b.batch_indicator([x[20:]])[0])
    before = b.__getstate__()
    with pytest.raises(ValueError, match=r"^Missing 'inner' key in state$"):
        b.__setstate__({})
    with pytest.raises(RuntimeError) as e:
        b.__setstate__({"inner": "x"})
    assert str(e.value).startswith("Deserialization failed: ")
    assert b.__getstate__() == before
    _, c = wilders.indicator([arr(1, 2, float("inf"), 4)], [2.0])
    with pytest.raises(RuntimeError, match=r"^Deserialization failed: invalid type: null, expected f64"):
        b.__setstate__(c.__getstate__())
