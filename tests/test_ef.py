"""The efficiency ratio's worked examples, saved texts and quirks; the
shared suite covers splits, restores, lanes against single runs (within the
tolerance the lanes' operation order needs) and the common errors."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr, bits

ef = kelvox.indicators.ef
NAN = float("nan")


def test_worked_example_state_and_continuation():
    outs, state = ef.indicator([arr(1.0, 3.0, 2.0, 5.0)], [2.0])
    assert bits(outs[0]) == bits([0.3333333333333333, 0.5])
    assert repr(state) == "EfState(internal)"
    assert state.__getstate__() == {"inner": '{"real":[3.0,2.0,5.0],"period":2,"sum":4.0}'}
    (more,) = state.batch_indicator([arr(4.0)])
    assert bits(more) == bits([0.5])
    assert state.__getstate__() == {"inner": '{"real":[2.0,5.0,4.0],"period":2,"sum":4.0}'}


def test_lengths_periods_and_small_integers():
    (one,), _ = ef.indicator([arr(1.0, 3.0, 2.0)], [2.0])
    assert bits(one) == bits([1.0 / 3.0])
    x = arr(1, 2, 2, 5, 3, 3, 4)
    for period in (1.0, 1.9):
        (out,), state = ef.indicator([x], [period])
        assert bits(out) == bits([1.0, 0.0, 1.0, 1.0, 0.0, 1.0])
        assert json.loads(state.__getstate__()["inner"])["period"] == 1
    (flat,), _ = ef.indicator([np.full(9, 4.0)], [3.0])
    assert bits(flat) == bits(np.zeros(6))  # +0.0, not -0.0 or NaN
    x = arr(1, 2, 3, 4, NAN, 6, 7, 8, 9)
    (out,), _ = ef.indicator([x], [2.0])
    # From index max(j, p) = 4 on, every value is NaN, also after the NaN has
    # left the window.
    assert not np.isnan(out[:2]).any() and np.isnan(out[2:]).all()


@pytest.mark.parametrize("args, exc, message", [
    (([arr(1, 2), arr(1, 2)], []), ValueError, "Ef requires 1 input arrays, got 2"),
    (([arr(1, 2)], []), ValueError, "Expected 1 options, got 0"),
    (([np.arange(9.0)[::2]], [0.99]), ValueError, "Invalid options: period >= 1"),
    (([arr()], [NAN]), ValueError, "Invalid options: period >= 1"),
    (([arr(1, 2, 3)], [3.0]), RuntimeError, "Ef calculation error: Not enough data input parameter"),
    (([arr(1, 2, 3)], [2.0 ** 64]), RuntimeError, "Ef calculation error: Not enough data input parameter"),
    (([arr(1, 2, 3)], [math.inf]), RuntimeError, "Ef calculation error: Not enough data input parameter"),
    (([np.arange(9.0)[::2]], [2.0]), TypeError, "The given array is not contiguous or is misaligned."),
])
def test_indicator_messages_in_check_order(args, exc, message):
    with pytest.raises(exc) as e:
        ef.indicator(*args)
    assert type(e.value) is exc and str(e.value) == message


def test_min_data():
    assert ef.min_data([14.7]) == 15
    assert ef.min_data([0.5]) == 1 and ef.min_data([-3.0]) == 1 and ef.min_data([NAN]) == 1
    assert ef.min_data([2.0 ** 64]) == 2 ** 64
    for opts in ([], [1.0, 2.0]):
        with pytest.raises(ValueError) as e:
            ef.min_data(opts)
        assert str(e.value) == f"Expected 1 options, got {len(opts)}"


def test_option_sets_worked_example():
    x = arr(1, 3, 2, 5, 4)
    outs, states = ef.simd_by_options([x], [[2.0], [3.0]])
    assert bits(outs[0][0]) == bits([0.3333333333333333, 0.5, 0.5])
    assert bits(outs[1][0]) == bits([0.6666666666666666, 0.2])
    assert [s.__getstate__()["inner"] for s in states] == [
        '{"real":[2.0,5.0,4.0],"period":2,"sum":4.0}', '{"real":[3.0,2.0,5.0,4.0],"period":3,"sum":5.0}']
    # Equal option sets give equal lanes, each at its own position.
    outs, states = ef.simd_by_options([x], [[2.0]] * 4)
    assert len({bits(o[0]) for o in outs}) == 1 and len({s.__getstate__()["inner"] for s in states}) == 1


def test_lanes_of_exactly_representable_changes_equal_single_runs():
    rng = np.random.default_rng(2)
    xs = [rng.integers(0, 50, n).astype(np.float64) for n in (3, 9, 30, 17)]
    outs, states = ef.simd_by_assets([[x] for x in xs], [2.9])
    for x, (out,), st in zip(xs, outs, states):
        (single,), single_state = ef.indicator([x], [2.0])
        assert bits(out) == bits(single)
        assert st.__getstate__() == single_state.__getstate__()
    # A series of exactly p + 1 values: the seed's one value and its state.
    assert len(outs[0][0]) == 1
    outs, _ = ef.simd_by_assets([[np.full(10, 3.0)], [np.full(12, 3.0)]], [4.0])
    assert all(bits(o[0]) == bits(np.zeros(len(o[0]))) for o in outs)


def test_lanes_add_the_difference_of_the_changes():
    # The lanes form S + (entering - leaving), the single series
    # (S + entering) - leaving: here the two round apart at the last value.
    x = arr(0.69, 0.39, 0.14, 0.72, 0.53, 0.31)
    lanes, states = ef.simd_by_assets([[x], [x]], [2.0])
    (single,), single_state = ef.indicator([x], [2.0])
    assert bits(lanes[0][0][:3]) == bits(single[:3])
    assert lanes[0][0][3] == 1.0 and single[3] == 0.9999999999999999
    assert bits(lanes[1][0]) == bits(lanes[0][0])
    # Each state continues in the single-series order from its own sum.
    s_lane = json.loads(states[0].__getstate__()["inner"])["sum"]
    s_single = json.loads(single_state.__getstate__()["inner"])["sum"]
    assert s_lane != s_single and math.isclose(s_lane, s_single, rel_tol=1e-15)


@pytest.mark.parametrize("call, message", [
    (lambda: ef.simd_by_assets([[arr()], [arr(1, 2, 3)]], [0.5]), "SIMD by assets calculation failed: NotEnoughData"),
    (lambda: ef.simd_by_assets([[arr(1.0)], [arr(1, 2, 3)]], [0.5]), "SIMD by assets calculation failed: InvalidOptions"),
    # A NaN period is refused on every path (it would truncate to 0,
    # for which the seed would read before the first value).
    (lambda: ef.simd_by_assets([[arr(1.0)], [arr(1, 2, 3)]], [NAN]), "SIMD by assets calculation failed: InvalidOptions"),
    (lambda: ef.simd_by_assets([[arr(1, 2)], [arr(1, 2, 3)]], [2.0 ** 64]),
     "SIMD by assets calculation failed: NotEnoughData"),
    (lambda: ef.simd_by_options([arr(1, 2, 3)], [[2.0], [3.0]]), "SIMD by options calculation failed: NotEnoughData"),
    (lambda: ef.simd_by_options([arr(1, 2, 3)], [[2.0], [0.5]]), "SIMD by options calculation failed: InvalidOptions"),
    (lambda: ef.simd_by_options([arr(1, 2, 3)], [[NAN], [2.0]]), "SIMD by options calculation failed: InvalidOptions"),
])
def test_lane_paths_check_lengths_then_periods(call, message):
    with pytest.raises(RuntimeError) as e:
        call()
    assert str(e.value) == message


def test_lane_argument_messages():
    x = np.arange(20.0)
    for call, message in [
        (lambda: ef.simd_by_assets([[x]] * 3, [2.0]), "SIMD by assets only supports 2, 4, 8, or 16 assets. Got 3"),
        (lambda: ef.simd_by_options([x, x], [[2.0], [3.0]]), "Expected 1 inputs, got 2"),
        (lambda: ef.simd_by_options([x], [[2.0], [3.0, 1.0]]), "Option set 1 expected 1 values, got 2"),
    ]:
        with pytest.raises(ValueError) as e:
            call()
        assert str(e.value) == message


def test_saved_states():
    _, state = ef.indicator([arr(1.0, 3.0, 2.0, 5.0)], [2.0])
    saved = state.__getstate__()
    with pytest.raises(RuntimeError) as e:
        state.batch_indicator([arr()])
    assert str(e.value) == "Calculation error: Not enough data input parameter"
    assert state.__getstate__() == saved
    state.__setstate__({"inner": '[[3.0,2.0,5.0],2,4.0]'})
    assert state.__getstate__() == saved
    for text, message in [
        ('{"period":2,"sum":4.0}', "missing field `real`"),
        ('{"real":[3.0,2.0,5.0],"sum":4.0}', "missing field `period`"),
        ('{"real":[3.0,2.0,5.0],"period":2,"period":2,"sum":4.0}', "duplicate field `period`"),
        ('[[3.0,2.0,5.0],2]', "invalid length 2, expected struct IndicatorState with 3 elements"),
        ('"x"', 'invalid type: string "x", expected struct IndicatorState'),
        ('{"real":[3.0,2.0,5.0],"period":2,"sum":null}', "invalid type: null, expected f64"),
        # A window that does not hold period + 1 values is refused.
        ('{"real":[2.0,5.0],"period":2,"sum":4.0}', "invalid length 2, expected real with 3 elements"),
        ('{"real":[5.0],"period":0,"sum":0.0}', "invalid value: integer `0`, expected period >= 1"),
    ]:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": text})
        assert str(e.value).startswith("Deserialization error: " + message), str(e.value)
        assert state.__getstate__() == saved
    with pytest.raises(ValueError, match=r"^Missing 'inner' key in state$"):
        state.__setstate__({"other": "x"})
    # A NaN input leaves S NaN for good: written as null, not restorable.
    _, nan_state = ef.indicator([arr(1, 2, NAN, 4)], [2.0])
    assert json.loads(nan_state.__getstate__()["inner"])["sum"] is None


def test_module_face():
    assert ef.info() == {
        "name": "ef", "full_name": "Efficiency Ratio", "indicator_type": "Trend",
        "inputs": ["real"], "options": ["period"], "outputs": ["ef"], "optional_outputs": [],
        "display_groups": [{"id": "ef", "label": "EF", "display_type": "Indicator", "outputs": ["ef"],
                            "offset": None}],
    }
    # Registered and reachable, but not listed.
    assert "ef" in kelvox.indicators.__all__ and "ef" not in kelvox.list_indicators()
    assert ef.__all__ == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "EfState"]
    _, state = ef.indicator([np.arange(5.0)], [2.0])
    assert state.get_info() == "Ef State - internal state for Efficiency Ratio"
    assert ef.EfState.__doc__ == "Efficiency Ratio State wrapper for Python"
    for f in (ef.indicator, ef.info, ef.min_data, ef.simd_by_assets, ef.simd_by_options, ef.EfState.get_info,
              ef.EfState.batch_indicator, ef.EfState.__getstate__, ef.EfState.__setstate__):
        assert not f.__doc__, f
    assert ef.EfState.__text_signature__ is None
    assert str(__import__("inspect").signature(ef.EfState.batch_indicator)) == "(self, /, inputs, optional_outputs=None)"
