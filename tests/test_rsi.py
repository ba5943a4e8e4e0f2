"""RSI's worked examples, saved texts and quirks; the shared suite
covers splits, restores, lanes against single runs and the common errors."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr

rsi = kelvox.indicators.rsi
NAN = float("nan")


def reference(x, p):
    """The computation as written, valid where every product is exact (dyadic
    data and weights), so that fma(a, b, c) equals a * b + c."""
    up = sum(max(x[i] - x[i - 1], 0.0) for i in range(1, p + 1)) / p
    down = sum(max(x[i - 1] - x[i], 0.0) for i in range(1, p + 1)) / p
    h = (p - 1) / p
    l = 1.0 - h
    out, prev = [], x[p]
    for v in x[p + 1:]:
        d = v - prev
        up = up * h + max(d, 0.0) * l
        down = down * h + max(-d, 0.0) * l
        out.append(100.0 * (up / (up + down)) if up + down else NAN)
        prev = v
    return out, (up, down, prev)


def inner(state):
    return json.loads(state.__getstate__()["inner"])


def test_worked_example_period_two():
    x = [1.0, 2.0, 4.0, 3.0, 5.0, 5.0, 2.0, 6.0]
    (out,), state = rsi.indicator([arr(*x)], [2.0])
    expected, (up, down, prev) = reference(x, 2)
    assert out.tolist() == expected
    # Period 2 weighs old and new by exactly one half each.
    assert state.__getstate__()["inner"] == (
        '{"state":{"up_sum":%r,"down_sum":%r,"prev_real":%r},"multipliers":[0.5,0.5]}' % (up, down, prev))
    (more,) = state.batch_indicator([arr(4.0, 8.0)])
    whole, _ = reference(x + [4.0, 8.0], 2)
    assert more.tolist() == whole[-2:]


def test_saved_text_of_period_14_and_restore_byte_for_byte():
    _, state = rsi.indicator([np.linspace(40.0, 44.0, 20)], [14.0])
    assert inner(state)["multipliers"] == [0.9285714285714286, 0.0714285714285714]
    text = '{"state":{"up_sum":0.5,"down_sum":0.25,"prev_real":44.0},"multipliers":[0.9285714285714286,0.0714285714285714]}'
    state.__setstate__({"inner": text})
    assert state.__getstate__() == {"inner": text}
    # Array forms are read too; the writer always uses the object form.
    state.__setstate__({"inner": '[[0.5,0.25,44.0],[0.9285714285714286,0.0714285714285714]]'})
    assert state.__getstate__() == {"inner": text}


def test_exactly_period_plus_one_values():
    x = arr(44.0, 44.5, 44.25, 45.0)
    outs, state = rsi.indicator([x], [3.0])
    assert outs == []
    assert inner(state)["state"] == {"up_sum": 1.25 / 3, "down_sum": 0.25 / 3, "prev_real": 45.0}
    (more,) = state.batch_indicator([arr(46.0)])
    (whole,), _ = rsi.indicator([np.append(x, 46.0)], [3.0])
    assert more.tolist() == whole.tolist()
    with pytest.raises(RuntimeError) as e:
        rsi.indicator([x[:3]], [3.0])
    assert str(e.value) == "RSI calculation error: Not enough data input parameter"


def test_period_one_and_fractions():
    x = arr(1.0, 2.0, 1.0, 1.0, 3.0)
    (out,), state = rsi.indicator([x], [1.9])
    assert np.array_equal(out, [0.0, NAN, 100.0], equal_nan=True)
    assert inner(state)["multipliers"] == [0.0, 1.0]


def test_flat_series_gives_nan_and_a_state_that_restores():
    (out,), state = rsi.indicator([np.full(10, 7.0)], [3.0])
    assert np.isnan(out).all()
    saved = state.__getstate__()
    assert json.loads(saved["inner"])["state"] == {"up_sum": 0.0, "down_sum": 0.0, "prev_real": 7.0}
    state.__setstate__(saved)


def test_nan_inputs_count_as_no_move():
    x = [1.0, 2.0, NAN, 4.0, 3.0, 5.0, 6.0]
    (out,), state = rsi.indicator([arr(*x)], [2.0])
    # Both moves next to the NaN count 0 (seed included); the divisor stays 2.
    assert inner(state)["state"]["prev_real"] == 6.0
    assert not np.isnan(out).any()
    # Seed (1 + 0) / 2 and 0; the move from the NaN to 4 counts 0 too.
    assert out[0] == 100.0 * (0.25 / (0.25 + 0.0))
    assert out[1] == 100.0 * (0.125 / (0.125 + 0.5))
    # A state saved right after a NaN holds null and cannot be restored.
    _, at_nan = rsi.indicator([arr(1.0, 2.0, 3.0, NAN)], [2.0])
    saved = at_nan.__getstate__()
    assert json.loads(saved["inner"])["state"]["prev_real"] is None
    with pytest.raises(RuntimeError, match=r"^Deserialization error: invalid type: null, expected f64"):
        at_nan.__setstate__(saved)


def test_batch_failure_leaves_the_state():
    x = np.linspace(1.0, 3.0, 30) ** 2
    _, state = rsi.indicator([x[:20]], [5.0])
    before = state.__getstate__()
    with pytest.raises(RuntimeError) as e:
        state.batch_indicator([arr()])
    assert str(e.value) == "Calculation error: Not enough data input parameter"
    assert state.__getstate__() == before
    (whole,), _ = rsi.indicator([x], [5.0])
    assert state.batch_indicator([x[20:]])[0].tolist() == whole[-10:].tolist()


@pytest.mark.parametrize("args, exc, message", [
    (([arr(1, 2), arr(1, 2)], []), ValueError, "RSI requires 1 input arrays, got 2"),
    (([arr(1, 2)], []), ValueError, "Expected 1 options, got 0"),
    (([np.arange(40.0)[::2]], [0.9]), ValueError, "Period must be >= 1"),
    (([arr()], [NAN]), ValueError, "Period must be >= 1"),
    (([np.arange(40.0)[::2]], [14.0]), TypeError, "The given array is not contiguous or is misaligned."),
    (([np.arange(14.0)], [14.0]), RuntimeError, "RSI calculation error: Not enough data input parameter"),
    (([np.arange(14.0)], [2.0 ** 64]), RuntimeError, "RSI calculation error: Not enough data input parameter"),
])
def test_indicator_messages_in_check_order(args, exc, message):
    with pytest.raises(exc) as e:
        rsi.indicator(*args)
    assert type(e.value) is exc and str(e.value) == message


@pytest.mark.parametrize("opts, expected", [([14.0], 15), ([14.9], 15), ([0.5], 1), ([-3.0], 1), ([NAN], 1),
                                            ([2.0 ** 64], 2 ** 64), ([math.inf], 2 ** 64)])
def test_min_data(opts, expected):
    assert rsi.min_data(opts) == expected


def test_min_data_counts_options():
    for opts in ([], [14.0, 1.0]):
        with pytest.raises(ValueError) as e:
            rsi.min_data(opts)
        assert str(e.value) == f"Expected 1 options, got {len(opts)}"


def test_lane_paths_refuse_a_nan_period():
    # A NaN period would give all-NaN values and states holding null: every
    # path refuses it like `indicator` does, where that path tests the
    # period (after the lengths).
    x = np.linspace(1.0, 2.0, 40) ** 2
    for bad in (NAN, 0.5):
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
            rsi.simd_by_assets([[x], [x]], [bad])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
            rsi.simd_by_options([x], [[14.0], [bad]])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
            rsi.simd_by_assets([[x], [arr()]], [bad])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        rsi.simd_by_options([x[:20]], [[0.5], [20.0]])


def test_lane_count_and_shape_messages():
    x = np.arange(30.0)
    with pytest.raises(ValueError, match=r"^SIMD by assets only supports 2, 4, 8, or 16 assets\. Got 3$"):
        rsi.simd_by_assets([[x]] * 3, [14.0])
    with pytest.raises(ValueError, match=r"^Asset 2 expected 1 inputs, got 2$"):
        rsi.simd_by_assets([[x], [x], [x, x], [x]], [14.0])
    with pytest.raises(ValueError, match=r"^Option set 1 expected 1 values, got 2$"):
        rsi.simd_by_options([x], [[14.0], [7.0, 1.0]])
    with pytest.raises(ValueError, match=r"^Expected 1 inputs, got 2$"):
        rsi.simd_by_options([x, x], [[14.0], [7.0]])


def test_option_sets_join_by_period():
    x = 50.0 + np.cumsum(np.sin(np.arange(30.0)))
    outs, states = rsi.simd_by_options([x], [[14.0], [5.0], [14.0], [3.0]])
    assert [len(o[0]) for o in outs] == [15, 24, 15, 26]
    for (out,), st, p in zip(outs, states, (14, 5, 14, 3)):
        (single,), single_state = rsi.indicator([x], [float(p)])
        assert out.tobytes() == single.tobytes()
        assert st.__getstate__() == single_state.__getstate__()
    outs, _ = rsi.simd_by_options([x], [[14.0], [7.0], [21.0], [2.0]])
    assert [len(o[0]) for o in outs] == [15, 22, 8, 27]


@pytest.mark.parametrize("inner_text, message", [
    ('{}', "missing field `state`"),
    ('{"state":{"up_sum":0.5,"down_sum":0.25,"prev_real":44.0},"multipliers":[0.5]}',
     "invalid length 1, expected a tuple of size 2"),
    ('{"state":[0.5,0.25],"multipliers":[0.5,0.5]}', "invalid length 2, expected struct State with 3 elements"),
    ('[{"up_sum":0.5,"down_sum":0.25,"prev_real":44.0}]',
     "invalid length 1, expected struct IndicatorState with 2 elements"),
    # Restored states are held to what a computation produces (the step's
    # bits rest on it): weights of a period, averages of positive sign.
    ('{"state":{"up_sum":0.5,"down_sum":0.25,"prev_real":44.0},"multipliers":[1.5,-0.5]}',
     "invalid value: floating point `1.5`, expected multipliers[0] in [0.0, 1.0)"),
    ('{"state":{"up_sum":0.5,"down_sum":0.25,"prev_real":44.0},"multipliers":[-0.0,1.0]}',
     "invalid value: floating point `-0.0`, expected multipliers[0] in [0.0, 1.0)"),
    # h = 1, l = 0 would hold both averages for good: no period makes it.
    ('{"state":{"up_sum":0.5,"down_sum":0.25,"prev_real":44.0},"multipliers":[1.0,0.0]}',
     "invalid value: floating point `1.0`, expected multipliers[0] in [0.0, 1.0)"),
    ('{"state":{"up_sum":0.5,"down_sum":0.25,"prev_real":44.0},"multipliers":[0.5,0.0]}',
     "invalid value: floating point `0.0`, expected multipliers[1] equal to 0.5"),
    # The new move's weight is the subtraction 1 - 13/14, not 1/14.
    ('{"state":{"up_sum":0.5,"down_sum":0.25,"prev_real":44.0},"multipliers":[0.9285714285714286,0.07142857142857142]}',
     "invalid value: floating point `0.07142857142857142`, expected multipliers[1] equal to 0.0714285714285714"),
    ('{"state":{"up_sum":-0.0,"down_sum":0.25,"prev_real":44.0},"multipliers":[0.5,0.5]}',
     "invalid value: floating point `-0.0`, expected up_sum >= 0"),
    ('{"state":{"up_sum":0.5,"down_sum":-1e-300,"prev_real":44.0},"multipliers":[0.5,0.5]}',
     "invalid value: floating point `-1e-300`, expected down_sum >= 0"),
])
def test_refused_states_keep_the_old_one(inner_text, message):
    _, state = rsi.indicator([np.linspace(1.0, 9.0, 20)], [5.0])
    before = state.__getstate__()
    with pytest.raises(RuntimeError) as e:
        state.__setstate__({"inner": inner_text})
    assert str(e.value).startswith("Deserialization error: " + message)
    assert state.__getstate__() == before
    with pytest.raises(ValueError, match=r"^Missing 'inner' key in state$"):
        state.__setstate__({})


def test_module_face():
    assert rsi.info() == {
        "name": "rsi", "full_name": "Relative Strength Index", "indicator_type": "Momentum",
        "inputs": ["real"], "options": ["period"], "outputs": ["rsi"], "optional_outputs": [],
        "display_groups": [{"id": "rsi", "label": "RSI", "display_type": "Indicator", "outputs": ["rsi"],
                            "offset": None}],
    }
    assert rsi.__all__ == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "RsiState"]
    _, state = rsi.indicator([np.arange(20.0)], [14.0])
    assert repr(state) == "RsiState(internal)"
    assert state.get_info() == "RSI State - internal state for Relative Strength Index"
    assert rsi.RsiState.__doc__ == "RSI State wrapper for Python"
    assert rsi.indicator.__doc__.startswith("Relative Strength Index - returns (outputs, state) tuple")
    assert rsi.info.__doc__ == "Get RSI info"
    assert rsi.min_data.__doc__ == "Get minimum data required"
    assert rsi.simd_by_assets.__doc__.startswith(
        "Calculate RSI (Relative Strength Index) for multiple assets using SIMD operations")
    assert not rsi.simd_by_options.__doc__
    assert rsi.RsiState.batch_indicator.__doc__.startswith("Continue calculation with new data")
    assert rsi.RsiState.get_info.__doc__ == "Get indicator info"
    assert str(__import__("inspect").signature(rsi.indicator)) == "(inputs, options, optional_outputs=None)"
