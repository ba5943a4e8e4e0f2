"""CMO's worked examples, saved texts and quirks; the shared suite
covers splits, restores, lanes against single runs and the common errors."""
import math

import numpy as np
import pytest

import kelvox
from arrays import arr, bits

cmo = kelvox.indicators.cmo
NAN = float("nan")


def test_worked_example_state_and_continuation():
    (out,), state = cmo.indicator([arr(1, 2, 4, 3, 5, 5)], [2.0])
    assert bits(out) == bits([33.333333333333336, 33.333333333333336, 100.0])
    assert state.__getstate__() == {"inner": '{"real":[3.0,5.0,5.0],"state":{"up_sum":2.0,"down_sum":0.0},"period":2}'}
    (more,) = state.batch_indicator([arr(6, 6)])
    assert bits(more) == bits([100.0, 100.0])
    assert state.__getstate__() == {"inner": '{"real":[5.0,6.0,6.0],"state":{"up_sum":1.0,"down_sum":0.0},"period":2}'}
    # More new values than the window: only the last period + 1 are kept.
    state.batch_indicator([arr(7, 1, 2, 9)])
    assert state.__getstate__()["inner"].startswith('{"real":[1.0,2.0,9.0],')


@pytest.mark.parametrize("x, period, expected", [
    # The sums return to exactly 0 only after the residue has gone.
    ([0.0, 0.1, 0.3, 0.3, 0.3, 0.3], 2.0, [100.00000000000001, NAN, NAN]),
    # down_sum keeps a residue of 1.1102230246251565e-16 while up_sum is 0,
    # although the window's three changes are all 0.
    ([0.3, 1.7, 1.5, 0.5, 1.0, 0.9, 1.0, 1.0, 1.0, 1.0, 1.0], 3.0, None),
    ([5.0] * 8, 3.0, [NAN] * 4),
    ([1.0, 2.0, 4.0, 3.0, 5.0, 5.0], 2.9, [33.333333333333336, 33.333333333333336, 100.0]),
])
def test_running_sums_keep_their_rounding(x, period, expected):
    (out,), state = cmo.indicator([arr(*x)], [period])
    if expected is None:
        assert out[-1] == -100.0
        assert state.__getstate__()["inner"].endswith('"state":{"up_sum":0.0,"down_sum":1.1102230246251565e-16},"period":3}')
    else:
        assert bits(out) == bits(expected)


def test_nan_input_counts_zero_on_both_sides():
    x = arr(1.0, 2.0, NAN, 4.0, 3.0, 5.0, 6.0, 6.5)
    (out,), _ = cmo.indicator([x], [2.0])
    # At index 3 the window holds the changes into and out of the NaN: both 0.
    assert np.isnan(out[0]) and not np.isnan(out[1:]).any()
    assert out[1] == -100.0 and out[2] == ((2.0 - 1.0) * 100.0) / (2.0 + 1.0)


def test_exact_lengths_and_messages():
    (one,), _ = cmo.indicator([arr(1, 2, 4, 3)], [2.0])
    assert len(one) == 1
    for args, message in [
        (([arr(1, 2, 4)], [2.0]), "Indicator calculation failed: NotEnoughData"),
        (([np.arange(15.0)], [14.0]), "Indicator calculation failed: NotEnoughData"),
        (([np.arange(15.0)], [2.0 ** 64]), "Indicator calculation failed: NotEnoughData"),
        (([np.arange(15.0)], [0.5]), "Indicator calculation failed: InvalidOptions"),
        (([arr()], [-3.0]), "Indicator calculation failed: InvalidOptions"),
        # A NaN period is refused like one below 1, not run as period 0.
        (([np.arange(15.0)], [NAN]), "Indicator calculation failed: InvalidOptions"),
    ]:
        with pytest.raises(RuntimeError) as e:
            cmo.indicator(*args)
        assert str(e.value) == message
    with pytest.raises(ValueError, match=r"^Expected 1 inputs, got 2$"):
        cmo.indicator([arr(1, 2), arr(1, 2)], [14.0, 1.0])
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        cmo.indicator([arr(1, 2)], [14.0, 1.0])


def test_min_data():
    assert cmo.min_data([14.0]) == 16
    assert cmo.min_data([14.7, 3.0]) == 16
    assert cmo.min_data([-5.0]) == 2
    assert cmo.min_data([NAN]) == 2
    assert cmo.min_data([2.0 ** 64]) == 2 ** 64 + 1
    # Too few options: the count it needs is named.
    with pytest.raises(ValueError) as e:
        cmo.min_data([])
    assert str(e.value) == "Expected 1 options, got 0"


def test_lanes_worked_examples():
    rng = np.random.default_rng(4)
    xs = [100.0 + np.cumsum(rng.normal(0.0, 1.0, n)) for n in (10, 12, 9, 20)]
    outs, states = cmo.simd_by_assets([[x] for x in xs], [3.0])
    assert [len(o[0]) for o in outs] == [6, 8, 5, 16]
    for x, (out,), st in zip(xs, outs, states):
        (single,), single_state = cmo.indicator([x], [3.0])
        assert bits(out) == bits(single)
        assert st.__getstate__() == single_state.__getstate__()
    x7 = np.arange(7.0) ** 1.5
    outs, _ = cmo.simd_by_options([x7], [[2.0], [5.0]])
    assert [len(o[0]) for o in outs] == [4, 1]


@pytest.mark.parametrize("call, message", [
    # Lengths are tested before the period on the multi-lane paths.
    (lambda: cmo.simd_by_assets([[arr(1.0)], [arr(1, 2, 3)]], [0.5]), "SIMD by assets calculation failed: NotEnoughData"),
    (lambda: cmo.simd_by_assets([[arr(1, 2)], [arr(1, 2, 3)]], [0.5]), "SIMD by assets calculation failed: InvalidOptions"),
    (lambda: cmo.simd_by_assets([[arr(1, 2)], [arr(1, 2, 3)]], [NAN]), "SIMD by assets calculation failed: InvalidOptions"),
    (lambda: cmo.simd_by_options([np.arange(6.0)], [[2.0], [5.0]]), "SIMD by options calculation failed: NotEnoughData"),
    (lambda: cmo.simd_by_options([np.arange(4.0)], [[2.0], [0.5]]), "SIMD by options calculation failed: InvalidOptions"),
    (lambda: cmo.simd_by_options([np.arange(3.0)], [[2.0], [0.5]]), "SIMD by options calculation failed: NotEnoughData"),
    (lambda: cmo.simd_by_options([np.arange(9.0)], [[2.0], [NAN]]), "SIMD by options calculation failed: InvalidOptions"),
])
def test_lane_paths_check_lengths_then_periods(call, message):
    with pytest.raises(RuntimeError) as e:
        call()
    assert str(e.value) == message


def test_lane_argument_messages():
    x = np.arange(20.0)
    for call, message in [
        (lambda: cmo.simd_by_assets([], [14.0]), "No assets provided"),
        (lambda: cmo.simd_by_assets([[x]] * 3, [14.0]), "SIMD by assets only supports 2, 4, 8, or 16 assets. Got 3"),
        (lambda: cmo.simd_by_assets([[x], [x], [x, x], [x]], [14.0]), "Asset 2 expected 1 inputs, got 2"),
        (lambda: cmo.simd_by_options([x], [[14.0], [10.0, 2.0]]), "Option set 1 expected 1 values, got 2"),
        (lambda: cmo.simd_by_options([x], []), "No options provided"),
    ]:
        with pytest.raises(ValueError) as e:
            call()
        assert str(e.value) == message


def test_saved_state_forms_and_refusals():
    _, state = cmo.indicator([arr(1, 2, 4, 3, 5, 5)], [2.0])
    saved = state.__getstate__()
    # Keys in any order, the sums as an array, unknown keys skipped.
    state.__setstate__({"inner": '{"period":2,"state":[2.0,0.0],"real":[3,5,5],"x":1}'})
    assert state.__getstate__() == saved
    for text, message in [
        ("{}", "missing field `real`"),
        ('[[3.0,5.0,5.0],{"up_sum":2.0,"down_sum":0.0}]', "invalid length 2, expected struct IndicatorState with 3 elements"),
        ('{"real":[3.0,5.0,5.0],"state":{"up_sum":2.0,"down_sum":0.0},"period":2.0}',
         "invalid type: floating point `2.0`, expected usize"),
        ('{"real":[3.0,5.0,5.0],"state":{"up_sum":2.0},"period":2}', "missing field `down_sum`"),
        ('{"real":[3.0,5.0,5.0],"state":{"up_sum":null,"down_sum":0.0},"period":2}', "invalid type: null, expected f64"),
        # A window that does not hold period + 1 values is refused.
        ('{"real":[5.0,5.0],"state":{"up_sum":2.0,"down_sum":0.0},"period":2}',
         "invalid length 2, expected real with 3 elements"),
        ('{"real":[5.0],"state":{"up_sum":0.0,"down_sum":0.0},"period":0}',
         "invalid value: integer `0`, expected period >= 1"),
    ]:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": text})
        assert str(e.value).startswith("Deserialization failed: " + message), str(e.value)
        assert state.__getstate__() == saved
    with pytest.raises(ValueError, match=r"^Missing 'inner' key in state$"):
        state.__setstate__({})
    # Infinite values poison the sums; such a state is written with null.
    _, poisoned = cmo.indicator([arr(1, 2, math.inf, 3, 4, 5)], [2.0])
    assert "null" in poisoned.__getstate__()["inner"]


def test_batch_failure_leaves_the_state():
    _, state = cmo.indicator([np.arange(20.0) ** 1.1], [5.0])
    before = state.__getstate__()
    with pytest.raises(RuntimeError) as e:
        state.batch_indicator([arr()])
    assert str(e.value) == "Indicator calculation failed: NotEnoughData"
    assert state.__getstate__() == before


def test_module_face():
    assert cmo.info() == {
        "name": "cmo", "full_name": "Chande Momentum Oscillator", "indicator_type": "Momentum",
        "inputs": ["real"], "options": ["period"], "outputs": ["cmo"], "optional_outputs": [],
        "display_groups": [{"id": "cmo", "label": "CMO", "display_type": "Indicator", "outputs": ["cmo"],
                            "offset": None}],
    }
    assert cmo.__all__ == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "CmoState"]
    _, state = cmo.indicator([np.arange(20.0)], [14.0])
    assert repr(state).startswith("<kelvox.indicators.cmo.CmoState object at ")
    assert not hasattr(state, "get_info")
    assert cmo.CmoState.__doc__ is None
    for f in (cmo.indicator, cmo.info, cmo.min_data, cmo.simd_by_options, cmo.CmoState.batch_indicator,
              cmo.CmoState.__getstate__, cmo.CmoState.__setstate__):
        assert not f.__doc__
    assert cmo.simd_by_assets.__doc__.startswith(
        "Calculate CMO (Chande Momentum Oscillator) for multiple assets using SIMD operations")
