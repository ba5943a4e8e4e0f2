"""KAMA's worked examples, saved texts and quirks; the shared suite covers
splits, restores, lanes against single runs (within the tolerance the lanes'
operation order needs) and the common errors."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr, bits

kama = kelvox.indicators.kama
NAN = float("nan")
MULTIPLIERS = "[0.6666666666666666,0.06451612903225806]"


def test_worked_examples_and_saved_text():
    outs, state = kama.indicator([arr(1, 2, 3, 4, 5)], [2.0], [True])
    assert bits(outs[0]) == bits([2.4444444444444446, 3.1358024691358026, 3.964334705075446])
    assert bits(outs[1]) == bits([1.0, 1.0, 1.0])
    assert state.__getstate__() == {"inner": '{"real":[3.0,4.0,5.0],"period":2,"multipliers":' + MULTIPLIERS
                                              + ',"state":{"kama":3.964334705075446,"sum":2.0}}'}
    outs, _ = kama.indicator([arr(1, 2, 3, 2, 1, 2)], [2.0], [True])
    assert bits(outs[0]) == bits([2.4444444444444446, 2.4425945195976415, 1.801441399776468, 1.802267866374693])
    assert bits(outs[1]) == bits([1.0, 0.0, 1.0, 0.0])
    # A constant series: ef 0, kama the constant, smoothing by slow * slow.
    outs, _ = kama.indicator([arr(5, 5, 5, 5)], [2.0], [True])
    assert bits(outs[0]) == bits([5.0, 5.0]) and bits(outs[1]) == bits([0.0, 0.0])


@pytest.mark.parametrize("sel, count", [(None, 1), ([], 1), ([False, True], 1), ([True], 2), ([True, False], 2)])
def test_only_the_first_flag_selects_ef(sel, count):
    outs, _ = kama.indicator([np.arange(12.0) ** 1.5], [4.0], sel)
    assert len(outs) == count and all(len(o) == 8 for o in outs)


def test_lengths_periods_and_truncation():
    (one,), state = kama.indicator([arr(1, 2, 3)], [2.9])
    assert len(one) == 1 and json.loads(state.__getstate__()["inner"])["real"] == [1.0, 2.0, 3.0]
    assert json.loads(state.__getstate__()["inner"])["period"] == 2
    # The state keeps period + 1 values and continues with or without ef.
    (more, ef), = [state.batch_indicator([arr(4, 5)], [True])]
    whole, _ = kama.indicator([arr(1, 2, 3, 4, 5)], [2.0], [True])
    assert bits(np.r_[one, more]) == bits(whole[0]) and bits(ef) == bits(whole[1][1:])
    assert len(json.loads(state.__getstate__()["inner"])["real"]) == 3
    # A NaN leaves S NaN for good, also after it left the window.
    (out,), nan_state = kama.indicator([arr(1, 2, 3, NAN, 5, 6, 7, 8)], [2.0])
    assert not np.isnan(out[:1]).any() and np.isnan(out[1:]).all()
    assert json.loads(nan_state.__getstate__()["inner"])["state"] == {"kama": None, "sum": None}


@pytest.mark.parametrize("args, exc, message", [
    (([arr(1, 2), arr(1, 2)], [2.0]), ValueError, "Expected 1 inputs, got 2"),
    (([arr(1, 2)], [10.0, 2.0]), ValueError, "Expected 1 options, got 2"),
    (([np.arange(30.0)[::2]], [2.0]), TypeError, "The given array is not contiguous or is misaligned."),
    (([np.arange(10.0)], [10.0]), RuntimeError, "Indicator calculation failed: NotEnoughData"),
    (([arr()], [0.5]), RuntimeError, "Indicator calculation failed: InvalidOptions"),
    (([arr(1, 2, 3)], [0.0]), RuntimeError, "Indicator calculation failed: InvalidOptions"),
    # A NaN period would truncate to 0 and seed from before the series.
    (([arr(1, 2, 3)], [NAN]), RuntimeError, "Indicator calculation failed: InvalidOptions"),
    (([arr(1, 2, 3)], [2.0 ** 64]), RuntimeError, "Indicator calculation failed: NotEnoughData"),
])
def test_indicator_messages_in_check_order(args, exc, message):
    with pytest.raises(exc) as e:
        kama.indicator(*args)
    assert type(e.value) is exc and str(e.value) == message


def test_min_data():
    assert kama.min_data([10.0]) == 11 and kama.min_data([20.7]) == 21
    assert kama.min_data([0.5]) == 1 and kama.min_data([-3.0]) == 1 and kama.min_data([NAN]) == 1
    assert kama.min_data([2.0 ** 64]) == 2 ** 64
    assert kama.min_data([10.0, 5.0]) == 11  # no count check of its own
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        kama.min_data([])


def test_lanes_keep_the_seed_and_the_callers_order():
    rng = np.random.default_rng(5)
    xs = [100 + np.cumsum(rng.normal(size=n)) for n in (3, 40, 25, 40)]
    outs, states = kama.simd_by_assets([[x] for x in xs], [2.0], [True])
    for x, (k, ef), st in zip(xs, outs, states):
        (sk, sef), single_state = kama.indicator([x], [2.0], [True])
        assert len(k) == len(x) - 2 and len(ef) == len(k)
        assert bits(k[:1]) == bits(sk[:1]) and bits(ef[:1]) == bits(sef[:1])
        np.testing.assert_allclose(k, sk, rtol=1e-12)
        saved = json.loads(st.__getstate__()["inner"])
        assert saved["real"] == list(x[-3:]) and saved["period"] == 2
    # A series of exactly p + 1 values: the warm-up's value and state alone.
    (one,), one_state = kama.indicator([xs[0]], [2.0])
    assert bits(outs[0][0]) == bits(one) and states[0].__getstate__() == one_state.__getstate__()
    # Periods in descending order come back in the caller's order.
    x = xs[1]
    outs, states = kama.simd_by_options([x], [[20.0], [10.0], [5.0], [5.0]])
    assert [len(o[0]) for o in outs] == [20, 30, 35, 35] and bits(outs[2][0]) == bits(outs[3][0])
    assert [json.loads(s.__getstate__()["inner"])["period"] for s in states] == [20, 10, 5, 5]


def test_lanes_add_the_difference_of_the_changes():
    # The lanes move S by (entering - leaving), the single series by
    # (S + entering) - leaving: here the two round apart at the last value.
    x = arr(0.69, 0.39, 0.14, 0.72, 0.53, 0.31)
    lanes, states = kama.simd_by_assets([[x], [x]], [2.0], [True])
    single, single_state = kama.indicator([x], [2.0], [True])
    assert bits(lanes[0][1][:3]) == bits(single[1][:3])
    assert lanes[0][1][3] == 1.0 and single[1][3] == 0.9999999999999999
    s_lane = json.loads(states[0].__getstate__()["inner"])["state"]["sum"]
    s_single = json.loads(single_state.__getstate__()["inner"])["state"]["sum"]
    assert s_lane != s_single and math.isclose(s_lane, s_single, rel_tol=1e-15)
    assert bits(lanes[1][0]) == bits(lanes[0][0])


@pytest.mark.parametrize("call, message", [
    # Lengths before the period on the lane paths.
    (lambda: kama.simd_by_assets([[arr()], [arr(1, 2, 3)]], [0.0]), "SIMD by assets calculation failed: NotEnoughData"),
    (lambda: kama.simd_by_assets([[arr(1.0)], [arr(1, 2, 3)]], [0.0]), "SIMD by assets calculation failed: InvalidOptions"),
    (lambda: kama.simd_by_assets([[arr(1.0)], [arr(1, 2, 3)]], [NAN]), "SIMD by assets calculation failed: InvalidOptions"),
    (lambda: kama.simd_by_options([np.arange(15.0)], [[5.0], [20.0]]), "SIMD by options calculation failed: NotEnoughData"),
    (lambda: kama.simd_by_options([np.arange(21.0)], [[5.0], [0.5]]), "SIMD by options calculation failed: InvalidOptions"),
    (lambda: kama.simd_by_options([np.arange(21.0)], [[NAN], [5.0]]), "SIMD by options calculation failed: InvalidOptions"),
])
def test_lane_paths_check_lengths_then_periods(call, message):
    with pytest.raises(RuntimeError) as e:
        call()
    assert str(e.value) == message
    outs, _ = kama.simd_by_options([np.arange(21.0)], [[5.0], [20.0]])
    assert [len(o[0]) for o in outs] == [16, 1]


def test_saved_states():
    _, state = kama.indicator([arr(1, 2, 3, 4, 5)], [2.0])
    saved = state.__getstate__()
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        state.batch_indicator([arr()])
    assert state.__getstate__() == saved
    state.__setstate__({"inner": '[[3.0,4.0,5.0],2,' + MULTIPLIERS + ',[3.964334705075446,2.0]]'})
    assert state.__getstate__() == saved
    for text, message in [
        ('{}', "missing field `real`"),
        ('{"real":[3.0,4.0,5.0],"period":2,"multipliers":' + MULTIPLIERS + '}', "missing field `state`"),
        ('{"real":[3.0,4.0,5.0],"period":2,"period":2}', "duplicate field `period`"),
        ('[[3.0,4.0,5.0],2]', "invalid length 2, expected struct IndicatorState with 4 elements"),
        ('{"real":[3.0,4.0,5.0],"period":2,"multipliers":' + MULTIPLIERS + ',"state":[1.0]}',
         "invalid length 1, expected struct State with 2 elements"),
        ('{"real":[3.0,4.0,5.0],"period":2,"multipliers":' + MULTIPLIERS + ',"state":5}',
         "invalid type: integer `5`, expected struct State"),
        ('{"real":[3.0,4.0,5.0],"period":2,"multipliers":[1.0],"state":[1.0,2.0]}',
         "invalid length 1, expected a tuple of size 2"),
        ('{"real":[3.0,4.0,5.0],"period":2,"multipliers":' + MULTIPLIERS + ',"state":{"kama":null,"sum":2.0}}',
         "invalid type: null, expected f64"),
        ('{"real":[3.0,4.0,5.0],"period":-2,"multipliers":' + MULTIPLIERS + ',"state":[1.0,2.0]}',
         "invalid value: integer `-2`, expected usize"),
        # A window of another length than period + 1 would make a
        # continuation produce more values than given, or read too few.
        ('{"real":[2.0,3.0,4.0,5.0],"period":2,"multipliers":' + MULTIPLIERS + ',"state":[1.0,2.0]}',
         "invalid length 4, expected real with 3 elements"),
        ('{"real":[5.0],"period":0,"multipliers":' + MULTIPLIERS + ',"state":[1.0,2.0]}',
         "invalid value: integer `0`, expected period >= 1"),
    ]:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": text})
        assert str(e.value).startswith("Deserialization failed: " + message), str(e.value)
        assert state.__getstate__() == saved
    with pytest.raises(ValueError, match=r"^Missing 'inner' key in state$"):
        state.__setstate__({})
    # A restored state continues as the one it was saved from.
    _, other = kama.indicator([np.arange(9.0)], [2.0])
    other.__setstate__(saved)
    assert bits(other.batch_indicator([arr(7, 6)])[0]) == bits(state.batch_indicator([arr(7, 6)])[0])


def test_restored_multipliers_are_the_fixed_ones():
    _, state = kama.indicator([arr(1, 2, 3, 4, 5)], [2.0])
    saved = state.__getstate__()
    for multipliers, message in [
        ("[1.0,0.0]", "floating point `1.0`, expected multipliers[0] equal to 0.6666666666666666"),
        ("[0.6666666666666666,0.0]", "floating point `0.0`, expected multipliers[1] equal to 0.06451612903225806"),
    ]:
        text = '{"real":[3.0,4.0,5.0],"period":2,"multipliers":%s,"state":[4.0,2.0]}' % multipliers
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": text})
        assert str(e.value) == "Deserialization failed: invalid value: " + message
        assert state.__getstate__() == saved


def test_module_face():
    assert kama.info() == {
        "name": "kama", "full_name": "Kaufman's Adaptive Moving Average", "indicator_type": "Trend",
        "inputs": ["real"], "options": ["period"], "outputs": ["kama"], "optional_outputs": ["ef"],
        "display_groups": [
            {"id": "kama", "label": "KAMA", "display_type": "Overlay", "outputs": ["kama"], "offset": None},
            {"id": "ef", "label": "Efficiency Ratio", "display_type": "Indicator", "outputs": ["ef"], "offset": None}],
    }
    assert kama.__all__ == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "KamaState"]
    assert "kama" in kelvox.list_indicators()
    assert kama.KamaState.__doc__ is None
    assert kama.simd_by_assets.__text_signature__ == "(inputs, options, optional_outputs=None)"
    assert "2, 4, 8, or 16" in kama.simd_by_assets.__doc__
    for f in (kama.indicator, kama.info, kama.min_data, kama.simd_by_options, kama.KamaState.batch_indicator,
              kama.KamaState.__getstate__, kama.KamaState.__setstate__):
        assert not f.__doc__, f
    assert str(__import__("inspect").signature(kama.indicator)) == "(inputs, options, optional_outputs=None)"
