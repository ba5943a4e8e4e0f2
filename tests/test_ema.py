"""The ema module: messages and their order, the worked examples, the
multi-lane entry points against single runs, and saved states."""
import json

import numpy as np
import pytest

import kelvox as ke
from arrays import arr

ema = ke.indicators.ema


def series(n, k=0):
    i = np.arange(n, dtype=np.float64)
    return 100.0 + 10.0 * np.sin(0.3 * i + k) + 0.01 * k * i


def test_worked_example_state_and_continuation():
    outs, state = ema.indicator([arr(1, 2, 3, 4, 5)], [3.0])
    assert len(outs) == 1
    assert outs[0].tolist() == [3.125, 4.0625]
    assert state.__getstate__() == {"inner": '{"multipliers":[0.5,0.5],"ema":4.0625}'}
    assert state.batch_indicator([arr(6)])[0].tolist() == [5.03125]
    # Exactly period + 1 values give one output; option 2.9 works as 2.
    assert len(ema.indicator([arr(1, 2, 3, 4)], [3.0])[0][0]) == 1
    a = ema.indicator([series(30)], [2.9])[0][0]
    b = ema.indicator([series(30)], [2.0])[0][0]
    assert np.array_equal(a, b)


@pytest.mark.parametrize(
    "args, exc, message",
    [
        (([arr(1, 2), arr(1, 2)], [3.0, 1.0]), ValueError, "EMA requires 1 input arrays, got 2"),
        (([], [3.0]), ValueError, "EMA requires 1 input arrays, got 0"),
        (([arr(1, 2, 3, 4)], [3.0, 1.0]), ValueError, "Expected 1 options, got 2"),
        (([arr(1, 2, 3, 4)], []), ValueError, "Expected 1 options, got 0"),
        (([arr(1, 2, 3, 4)], [0.5]), ValueError, "Period must be >= 1"),
        (([arr(1, 2, 3, 4)], [float("nan")]), ValueError, "Period must be >= 1"),
        (([arr(1, 2, 3)], [3.0]), RuntimeError, "EMA calculation error: Not enough data input parameter"),
        (([arr(1, 2, 3)], [float("inf")]), RuntimeError, "EMA calculation error: Not enough data input parameter"),
        (([np.arange(10.0)[::2]], [3.0]), TypeError, "The given array is not contiguous or is misaligned."),
    ],
)
def test_indicator_messages_in_check_order(args, exc, message):
    with pytest.raises(exc) as e:
        ema.indicator(*args)
    assert str(e.value) == message


def test_min_data():
    assert ema.min_data([21.0]) == 22
    assert ema.min_data([-3.0]) == 1
    assert ema.min_data([2.0**64]) == 2**64
    for bad in ([], [1.0, 2.0]):
        with pytest.raises(ValueError, match=r"^Expected 1 options, got %d$" % len(bad)):
            ema.min_data(bad)


def test_info_and_class_texts():
    assert ema.info() == {
        "name": "ema",
        "full_name": "Exponential Moving Average",
        "indicator_type": "Trend",
        "inputs": ["real"],
        "options": ["period"],
        "outputs": ["ema"],
        "optional_outputs": [],
        "display_groups": [
            {"id": "ema", "label": "EMA", "display_type": "Overlay", "outputs": ["ema"], "offset": None}
        ],
    }
    _, state = ema.indicator([arr(1, 2, 3)], [2.0])
    assert repr(state) == "EmaState(internal)"
    assert state.get_info() == "EMA State - internal state for Exponential Moving Average"
    assert type(state).__doc__ == "EMA State wrapper for Python"
    assert ema.info.__doc__ == "Get EMA info"
    assert ema.min_data.__doc__ == "Get minimum data required"
    assert ema.simd_by_assets.__doc__.startswith(
        "Calculate EMA (Exponential Moving Average) for multiple assets using SIMD operations")
    assert ema.simd_by_options.__text_signature__ == "(inputs, options, optional_outputs=None)"
    assert list(ema.__all__) == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "EmaState"]


def test_batch_indicator_errors_leave_the_state():
    _, state = ema.indicator([arr(1, 2, 3, 4, 5)], [3.0])
    before = state.__getstate__()
    with pytest.raises(ValueError, match=r"^EMA requires 1 input arrays, got 2$"):
        state.batch_indicator([arr(1), arr(2)])
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([arr()])
    assert state.__getstate__() == before


@pytest.mark.parametrize("n", [2, 4, 8, 16])
def test_simd_by_assets_equals_single_runs(n):
    assets = [[series(30 + 7 * k, k)] for k in range(n)]
    outs, states = ema.simd_by_assets(assets, [5.0])
    more = series(9, 99)
    for k in range(n):
        single, st = ema.indicator(assets[k], [5.0])
        assert np.array_equal(outs[k][0], single[0])
        assert states[k].__getstate__() == st.__getstate__()
        assert np.array_equal(states[k].batch_indicator([more])[0], st.batch_indicator([more])[0])


@pytest.mark.parametrize("n", [2, 4, 8, 16])
def test_simd_by_options_equals_single_runs(n):
    x = series(80)
    sets = [[float(p)] for p in (1, 3, 5, 2.9, 14, 30, 7, 7, 9, 11, 13, 21, 4, 6, 8, 10)[:n]]
    outs, states = ema.simd_by_options([x], sets)
    for k in range(n):
        single, st = ema.indicator([x], sets[k])
        assert np.array_equal(outs[k][0], single[0])
        assert states[k].__getstate__() == st.__getstate__()


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: ema.simd_by_assets([], [3.0]), "No assets provided"),
        (lambda: ema.simd_by_assets([[arr(1)]] * 3, [3.0]), "SIMD by assets only supports 2, 4, 8, or 16 assets. Got 3"),
        (lambda: ema.simd_by_assets([[arr(1)], [arr(1)], [arr(1), arr(2)], [arr(1)]], []),
         "Asset 2 expected 1 inputs, got 2"),
        (lambda: ema.simd_by_assets([[arr(1)]] * 4, [3.0, 1.0]), "Expected 1 options, got 2"),
        (lambda: ema.simd_by_options([arr(1)], []), "No options provided"),
        (lambda: ema.simd_by_options([arr(1)], [[3.0]] * 5), "SIMD by options only supports 2, 4, 8, or 16 options. Got 5"),
        (lambda: ema.simd_by_options([arr(1), arr(2)], [[3.0], [2.0]]), "Expected 1 inputs, got 2"),
        (lambda: ema.simd_by_options([arr(1)], [[3.0], [2.0, 1.0]]), "Option set 1 expected 1 values, got 2"),
    ],
)
def test_simd_argument_messages(call, message):
    with pytest.raises(ValueError) as e:
        call()
    assert str(e.value) == message


@pytest.mark.parametrize(
    "call, message",
    [
        # Lengths are tested first, then the period; a NaN period is refused.
        (lambda: ema.simd_by_assets([[arr(1, 2, 3)], [arr(1, 2, 3)]], [0.5]), "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: ema.simd_by_assets([[arr(1, 2, 3)], [arr()]], [0.5]), "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: ema.simd_by_assets([[arr(1, 2, 3)], [arr(1, 2, 3)]], [float("nan")]), "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: ema.simd_by_assets([[arr(1, 2, 3)], [arr(1, 2)]], [2.0]), "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: ema.simd_by_assets([[arr(1, 2, 3)], [arr(1, 2, 3)]], [2.0**64]), "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: ema.simd_by_options([series(10)], [[3.0], [0.5]]), "SIMD by options calculation failed: InvalidOptions"),
        (lambda: ema.simd_by_options([series(10)], [[0.5], [30.0]]), "SIMD by options calculation failed: NotEnoughData"),
        (lambda: ema.simd_by_options([series(10)], [[3.0], [float("nan")]]), "SIMD by options calculation failed: InvalidOptions"),
        (lambda: ema.simd_by_options([series(10)], [[3.0], [10.0]]), "SIMD by options calculation failed: NotEnoughData"),
    ],
)
def test_simd_computation_errors(call, message):
    with pytest.raises(RuntimeError) as e:
        call()
    assert str(e.value) == message


def test_saved_state_round_trip_and_refusals():
    x = series(40)
    _, a = ema.indicator([x[:20]], [6.0])
    _, b = ema.indicator([x[:25]], [9.0])
    b.__setstate__({"inner": a.__getstate__()["inner"], "other": "ignored"})
    assert np.array_equal(a.batch_indicator([x[20:]])[0], b.batch_indicator([x[20:]])[0])
    # The array form reads as well.
    b.__setstate__({"inner": "[[0.5,0.5],2.25]"})
    assert b.__getstate__() == {"inner": '{"multipliers":[0.5,0.5],"ema":2.25}'}

    before = b.__getstate__()
    with pytest.raises(ValueError, match=r"^Missing 'inner' key in state$"):
        b.__setstate__({})
    with pytest.raises(RuntimeError) as e:
        b.__setstate__({"inner": "x"})
    assert str(e.value).startswith("Deserialization error: ")
    with pytest.raises(RuntimeError) as e:
        b.__setstate__({"inner": '{"multipliers":[0.5,0.5]}'})
    assert str(e.value) == "Deserialization error: missing field `ema` at line 1 column 25"
    assert b.__getstate__() == before

    # A NaN smoothed value is saved as null and cannot come back.
    _, c = ema.indicator([arr(1, 2, float("nan"), 4)], [2.0])
    saved = c.__getstate__()
    assert json.loads(saved["inner"])["ema"] is None
    with pytest.raises(RuntimeError, match=r"^Deserialization error: invalid type: null, expected f64"):
        b.__setstate__(saved)
