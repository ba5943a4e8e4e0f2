"""SMA's own worked examples and edge cases; the shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr

sma = kelvox.indicators.sma


def test_worked_example_state_and_continuation():
    (out,), state = sma.indicator([arr(1, 2, 3, 4, 5)], [3.0])
    assert out.tolist() == [3.0, 4.0]
    assert repr(state) == "SmaState(internal)"
    assert state.get_info() == "SMA State - internal state for Simple Moving Average"
    assert state.__getstate__() == {
        "inner": '{"real":[3.0,4.0,5.0],"multiplier":0.3333333333333333,"sum":12.0,"period":3}'}
    (more,) = state.batch_indicator([arr(6, 7)])
    assert more.tolist() == [5.0, 6.0]
    assert json.loads(state.__getstate__()["inner"])["sum"] == 18.0
    (whole,), _ = sma.indicator([arr(1, 2, 3, 4, 5, 6, 7)], [3.0])
    assert whole.tolist() == [3.0, 4.0, 5.0, 6.0]


@pytest.mark.parametrize("opts, expected", [([3], 4), ([-2.0], 1), ([0.5], 1), ([2.9], 3),
                                            ([math.inf], 2 ** 64), ([math.nan], 1)])
def test_min_data(opts, expected):
    assert sma.min_data(opts) == expected


def test_min_data_counts_options():
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        sma.min_data([1, 2])
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        sma.min_data([])


def test_too_little_data_messages():
    with pytest.raises(RuntimeError, match=r"^SMA calculation error: Not enough data input parameter$"):
        sma.indicator([arr(1, 2, 3)], [3.0])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        sma.simd_by_assets([[arr(1, 2, 3, 4)], [arr(1, 2, 3)]], [3.0])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        sma.simd_by_assets([[arr(1, 2)], [arr(1, 2)]], [math.inf])
    (one,), _ = sma.indicator([arr(1, 2, 3, 4)], [3.0])
    assert one.tolist() == [3.0]


def test_nan_and_low_periods_are_invalid_options_on_every_path():
    x = np.arange(20.0)
    for bad in (0.5, math.nan):
        with pytest.raises(ValueError, match=r"^Period must be >= 1$"):
            sma.indicator([x], [bad])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
            sma.simd_by_assets([[x], [x]], [bad])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
            sma.simd_by_options([x], [[3.0], [bad]])
    # Too little data is reported before the option's range, as for any length test.
    with pytest.raises(RuntimeError, match=r"NotEnoughData$"):
        sma.simd_by_assets([[x], [arr()]], [0.5])


def test_lane_examples():
    rng = np.random.default_rng(3)
    xs = [rng.random(n) for n in (10, 20, 15, 20)]
    outs, states = sma.simd_by_assets([[x] for x in xs], [5.0])
    assert [len(o[0]) for o in outs] == [5, 15, 10, 15]
    (o2,), = [sma.simd_by_assets([[arr(1, 2, 3, 4, 5)], [arr(1, 2, 3, 4, 5)]], [2.0])[0][0]]
    assert o2.tolist() == [2.5, 3.5, 4.5]
    x = rng.random(10)
    outs, _ = sma.simd_by_options([x], [[3.0], [5.0]])
    assert len(outs[0][0]) == 7 and len(outs[1][0]) == 5
    assert outs[1][0][0] == sum(x[1:6]) * (1 / 5) or math.isclose(outs[1][0][0], x[1:6].mean())


def test_option_set_size_message():
    with pytest.raises(ValueError, match=r"^Option set 1 expected 1 values, got 2$"):
        sma.simd_by_options([np.arange(10.0)], [[3.0], [4.0, 1.0]])


def test_nan_input_stays_in_the_running_sum():
    x = np.arange(1.0, 11.0)
    x[4] = np.nan
    (out,), state = sma.indicator([x], [2.0])
    assert not np.isnan(out[:2]).any() and np.isnan(out[2:]).all()
    assert json.loads(state.__getstate__()["inner"])["sum"] is None  # written as null
    with pytest.raises(RuntimeError, match=r"^Deserialization error: invalid type: null, expected f64"):
        state.__setstate__(state.__getstate__())


@pytest.mark.parametrize("inner, message", [
    ('{"real":[],"multiplier":1.0,"sum":0.0,"period":0}', "invalid value: integer `0`, expected period >= 1"),
    ('{"real":[1.0,2.0,3.0],"multiplier":0.25,"sum":6.0,"period":4}', "invalid length 3, expected real with 4 elements"),
    ('{"real":[1.0],"multiplier":1.0,"sum":1.0,"period":-3}', "invalid value: integer `-3`, expected usize"),
    ('{"real":[1.0],"multiplier":1.0,"sum":1.0,"period":3.5}', "invalid type: floating point `3.5`, expected usize"),
])
def test_restored_state_is_checked(inner, message):
    _, state = sma.indicator([np.arange(10.0)], [3.0])
    before = state.__getstate__()
    with pytest.raises(RuntimeError) as err:
        state.__setstate__({"inner": inner})
    assert str(err.value).startswith("Deserialization error: " + message)
    assert state.__getstate__() == before


def test_state_accepts_a_period_with_matching_window():
    _, state = sma.indicator([np.arange(10.0)], [3.0])
    state.__setstate__({"inner": '[[1.0,2.0],0.5,3.0,2]', "other": "ignored"})
    (out,) = state.batch_indicator([arr(3.0)])
    assert out.tolist() == [2.5]
