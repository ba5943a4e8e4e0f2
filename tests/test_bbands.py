"""The Bollinger bands' worked examples, saved texts and quirks; the shared
suite covers splits, restores, lanes against single runs (within the
tolerance the option-pair seed needs) and the common errors."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr, bits

bbands = kelvox.indicators.bbands
NAN = float("nan")
FLOOR = 2.0 ** -52
RANGE = "Invalid options: period >= 1, std_dev > 0"


def test_worked_examples_and_saved_text():
    (lo, mid, up), state = bbands.indicator([arr(1, 2, 3, 4, 5, 6)], [2.0, 2.0])
    assert bits(lo) == bits([1.5, 2.5, 3.5, 4.5]) and bits(mid) == bits([2.5, 3.5, 4.5, 5.5])
    assert bits(up) == bits([3.5, 4.5, 5.5, 6.5])
    assert state.__getstate__() == {
        "inner": '{"real":[5.0,6.0],"state":{"sum":11.0,"sum_sq":61.0},"period":2,"multiplier":0.5,"std_dev":2.0}'}
    assert repr(state) == "BbandsState(internal)"
    # Period 1: variance 0, the deviation is the floor.
    (lo, mid, up), _ = bbands.indicator([arr(1, 2, 3, 4, 5)], [1.0, 2.0])
    assert bits(mid) == bits([2.0, 3.0, 4.0, 5.0])
    assert bits(up) == bits([m + 2.0 * FLOOR for m in mid]) and bits(lo) == bits([m - 2.0 * FLOOR for m in mid])
    # A constant series: a variance just below zero gives the floor, not NaN.
    (lo, mid, up), _ = bbands.indicator([np.ones(6)], [3.0, 2.0])
    assert bits(mid) == bits(np.ones(3)) and not np.isnan(up).any() and (up > 1.0).all()
    # Fractional period truncates; one value per band for n = p + 1.
    (lo, mid, up), st = bbands.indicator([arr(1, 2, 4)], [2.9, 1.0])
    assert bits(mid) == bits([3.0]) and json.loads(st.__getstate__()["inner"])["multiplier"] == 0.5
    # A NaN input leaves the sums NaN for good.
    (lo, mid, up), _ = bbands.indicator([arr(1, 2, 3, NAN, 5, 6, 7)], [2.0, 2.0])
    assert not np.isnan(mid[:1]).any() and np.isnan(mid[1:]).all() and np.isnan(up[1:]).all()


@pytest.mark.parametrize("args, exc, message", [
    (([arr(1, 2), arr(1, 2)], [20.0, 2.0]), ValueError, "BBANDS requires 1 input arrays, got 2"),
    (([arr(1, 2)], [20.0]), ValueError, "Expected 2 options, got 1"),
    (([arr(1, 2)], [0.0, 2.0]), ValueError, RANGE),
    (([arr(1, 2)], [20.0, 0.0]), ValueError, RANGE),
    # NaN options are refused (the width would make every band NaN).
    (([arr(1, 2)], [20.0, NAN]), ValueError, RANGE),
    (([arr(1, 2)], [NAN, 2.0]), ValueError, RANGE),
    (([np.arange(10.0)], [20.0, 2.0]), RuntimeError, "BBANDS calculation error: Not enough data input parameter"),
    (([np.arange(10.0)], [2.0 ** 64, 2.0]), RuntimeError, "BBANDS calculation error: Not enough data input parameter"),
])
def test_indicator_messages(args, exc, message):
    with pytest.raises(exc) as e:
        bbands.indicator(*args)
    assert type(e.value) is exc and str(e.value) == message


def test_min_data():
    assert bbands.min_data([20.0, 2.0]) == 21 and bbands.min_data([0.5, 2.0]) == 1
    assert bbands.min_data([2.0 ** 64, 2.0]) == 2 ** 64
    for opts in ([20.0], [20.0, 2.0, 1.0]):
        with pytest.raises(ValueError, match=rf"^Expected 2 options, got {len(opts)}$"):
            bbands.min_data(opts)


def test_lane_paths():
    rng = np.random.default_rng(4)
    xs = [100 + np.cumsum(rng.normal(size=n)) for n in (30, 25, 40, 40)]
    outs, states = bbands.simd_by_assets([[x] for x in xs], [20.0, 2.0])
    assert [len(o[0]) for o in outs] == [10, 5, 20, 20]
    for x, o, st in zip(xs, outs, states):
        single, single_state = bbands.indicator([x], [20.0, 2.0])
        # Same seed as the single series: equal bit for bit.
        assert [bits(a) for a in o] == [bits(a) for a in single]
        assert st.__getstate__() == single_state.__getstate__()
    outs, _ = bbands.simd_by_options([xs[2][:21]], [[5.0, 2.0], [20.0, 2.0]])
    assert [len(o[0]) for o in outs] == [16, 1]
    outs, _ = bbands.simd_by_options([xs[2]], [[10.0, 1.0], [10.0, 2.0], [10.0, 3.0], [10.0, 1.0]])
    assert bits(outs[0][1]) == bits(outs[1][1]) == bits(outs[2][1])
    assert (outs[2][2] - outs[2][1] > outs[1][2] - outs[1][1]).all()
    for call, message in [
        (lambda: bbands.simd_by_assets([[np.arange(20.0)], [np.arange(30.0)]], [20.0, 0.0]),
         "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: bbands.simd_by_assets([[np.arange(21.0)], [np.arange(30.0)]], [20.0, NAN]),
         "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: bbands.simd_by_options([np.arange(20.0)], [[5.0, 2.0], [20.0, 2.0]]),
         "SIMD by options calculation failed: NotEnoughData"),
        (lambda: bbands.simd_by_options([np.arange(30.0)], [[20.0, 2.0], [20.0, -1.0]]),
         "SIMD by options calculation failed: InvalidOptions"),
    ]:
        with pytest.raises(RuntimeError) as e:
            call()
        assert str(e.value) == message
    with pytest.raises(ValueError, match=r"^Option set 1 expected 2 values, got 1$"):
        bbands.simd_by_options([xs[0]], [[20.0, 2.0], [10.0]])
    with pytest.raises(ValueError, match=r"^Expected 1 inputs, got 2$"):
        bbands.simd_by_options([xs[0], xs[0]], [[20.0, 2.0], [10.0, 2.0]])


def test_saved_states():
    _, state = bbands.indicator([arr(1, 2, 3, 4, 5, 6)], [2.0, 2.0])
    saved = state.__getstate__()
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([arr()])
    assert state.__getstate__() == saved
    state.__setstate__({"inner": '[[5.0,6.0],[11.0,61.0],2,0.5,2.0]'})
    assert state.__getstate__() == saved
    for text, message in [
        ('{}', "missing field `real`"),
        ('[[5.0,6.0],[11.0,61.0],2,0.5]', "invalid length 4, expected struct IndicatorState with 5 elements"),
        ('7', "invalid type: integer `7`, expected struct IndicatorState"),
        ('{"real":[5.0,6.0],"state":{"sum":11.0,"sum_sq":61.0},"period":2,"multiplier":null,"std_dev":2.0}',
         "invalid type: null, expected f64"),
        # A window that does not hold `period` values would misalign the
        # continuation.
        ('{"real":[6.0],"state":{"sum":11.0,"sum_sq":61.0},"period":2,"multiplier":0.5,"std_dev":2.0}',
         "invalid length 1, expected real with 2 elements"),
        ('{"real":[],"state":{"sum":0.0,"sum_sq":0.0},"period":0,"multiplier":0.5,"std_dev":2.0}',
         "invalid value: integer `0`, expected period >= 1"),
        # The multiplier is the period's and the width one the options allow.
        ('[[5.0,6.0],[11.0,61.0],2,1.0,2.0]', "invalid value: floating point `1.0`, expected multiplier equal to 0.5"),
        ('[[5.0,6.0],[11.0,61.0],2,0.5,-1.0]', "invalid value: floating point `-1.0`, expected std_dev > 0.0"),
    ]:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": text})
        assert str(e.value).startswith("Deserialization error: " + message), str(e.value)
        assert state.__getstate__() == saved
    with pytest.raises(ValueError, match=r"^Missing 'inner' key in state$"):
        state.__setstate__({})


def test_module_face():
    assert bbands.info() == {
        "name": "bbands", "full_name": "Bollinger Bands", "indicator_type": "Volatility", "inputs": ["real"],
        "options": ["period", "std_dev"], "outputs": ["bbands_lower", "bbands_middle", "bbands_upper"],
        "optional_outputs": [],
        "display_groups": [{"id": "bbands", "label": "BBANDS", "display_type": "Overlay",
                            "outputs": ["bbands_lower", "bbands_middle", "bbands_upper"], "offset": None}],
    }
    assert bbands.__all__ == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "BbandsState"]
    _, state = bbands.indicator([np.arange(5.0)], [2.0, 2.0])
    assert state.get_info() == "Bollinger Bands State - internal state for Bollinger Bands"
    assert bbands.BbandsState.__doc__ == "Bollinger Bands State wrapper for Python"
    assert bbands.info.__doc__.endswith("Get BBANDS info") and bbands.min_data.__doc__.endswith("Get minimum data required")
    assert not bbands.simd_by_options.__doc__
