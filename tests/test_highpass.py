"""The high-pass filter's own worked examples and quirks; the shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox
from arrays import arr
from average_checks import assets_match_single_runs, options_match_single_runs, saved, walk

highpass = kelvox.indicators.highpass


@pytest.mark.parametrize("period", [4.0, 4.9])
def test_period_four_is_half_the_change(period):
    x = arr(1, 2, 4, 7, 11, 16)
    (out,), state = highpass.indicator([x], [period])
    assert out.tolist() == [2.0, 2.5]
    assert state.__getstate__() == {"inner": '{"multipliers":[0.0,0.5],"state":{"y1":2.5,"prev_real":16.0}}'}
    assert [a.tolist() for a in state.batch_indicator([arr(17.0)])] == [[0.5]]
    # The same series and period in every lane of both lane paths.
    for lanes in (2, 16):
        outs, states = highpass.simd_by_assets([[x]] * lanes, [period])
        assert all(o[0].tolist() == [2.0, 2.5] for o in outs)
        assert all(s.__getstate__() == highpass.indicator([x], [period])[1].__getstate__() for s in states)
        outs, _ = highpass.simd_by_options([x], [[period]] * lanes)
        assert all(o[0].tolist() == [2.0, 2.5] for o in outs)


@pytest.mark.parametrize("period, alpha1, gain", [
    (1.0, 1.0000000000000002, 1.0), (1.9, 1.0000000000000002, 1.0),
    (2.0, -0.9999999999999999, 5.551115123125783e-17), (3.0, -0.2679491924311227, None)])
def test_multipliers(period, alpha1, gain):
    _, state = highpass.indicator([walk(10, 1)], [period])
    a, g = saved(state)["multipliers"]
    assert a == alpha1
    assert g == (alpha1 + 1.0) * 0.5 if gain is None else g == gain


def test_lengths_and_min_data():
    x = walk(11, 2)
    assert len(highpass.indicator([x], [10])[0][0]) == 1
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        highpass.indicator([x[:10]], [10])
    for opts, expected in (([10], 11), ([10.9], 11), ([0.5], 1), ([-5], 1), ([math.nan], 1), ([10, 99], 11),
                           ([2.0 ** 64], 2 ** 64), ([math.inf], 2 ** 64)):
        assert highpass.min_data(opts) == expected
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        highpass.min_data([])


def test_lane_examples():
    x = walk(20, 3)
    outs, _ = highpass.simd_by_options([x], [[2], [4], [8], [16]])
    assert [len(o[0]) for o in outs] == [18, 16, 12, 4]
    options_match_single_runs(highpass, x, [[2], [4], [8], [16]])
    assets_match_single_runs(highpass, [walk(n, n) for n in (50, 11, 30, 12)], [10.0])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        highpass.simd_by_options([x[:16]], [[2], [16]])
    # Lengths are tested before the period on the lane paths.
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        highpass.simd_by_assets([[x], [arr()]], [0.5])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        highpass.simd_by_assets([[x], [x[:1]]], [-3])


@pytest.mark.parametrize("period", [2.0 ** 64, math.inf, 1e300])
def test_huge_period_is_not_enough_data(period):
    x = walk(30, 4)
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        highpass.indicator([x], [period])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        highpass.simd_by_assets([[x], [x]], [period])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        highpass.simd_by_options([x], [[3.0], [period]])


def test_nan_input_turns_the_rest_nan():
    x = walk(30, 5)
    x[15] = math.nan
    (out,), _ = highpass.indicator([x], [5])
    assert not np.isnan(out[:10]).any() and np.isnan(out[10:]).all()


def test_reader_forms():
    _, state = highpass.indicator([walk(12, 6)], [10])
    state.__setstate__({"inner": '[[0.0,0.5],[2.5,16.0]]'})
    assert state.__getstate__()["inner"] == '{"multipliers":[0.0,0.5],"state":{"y1":2.5,"prev_real":16.0}}'
    for inner, message in (('{"multipliers":[0.0,0.5]}', "missing field `state`"),
                           ('{"multipliers":[0.0,0.5],"multipliers":[0.0,0.5],"state":[1.0,2.0]}',
                            "duplicate field `multipliers`"),
                           ('{"multipliers":[0.0],"state":[1.0,2.0]}', "invalid length 1"),
                           ('{"multipliers":[0.0,null],"state":[1.0,2.0]}', "invalid type: null"),
                           # alpha1 between the values of periods 2 and 1, and its gain.
                           ('{"multipliers":[1.5,1.25],"state":[1.0,2.0]}',
                            "invalid value: floating point `1.5`, expected multipliers[0] in "
                            "[-0.9999999999999999, 1.0000000000000002]"),
                           ('{"multipliers":[0.0,0.25],"state":[1.0,2.0]}',
                            "invalid value: floating point `0.25`, expected multipliers[1] equal to 0.5"),
                           # Period 4's alpha1 is +0.0; no period gives -0.0.
                           ('{"multipliers":[-0.0,0.5],"state":[1.0,2.0]}',
                            "invalid value: floating point `-0.0`, expected multipliers[0] equal to 0.0")):
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": inner})
        assert str(err.value).startswith("Deserialization failed: " + message), str(err.value)
    assert saved(state)["state"] == {"y1": 2.5, "prev_real": 16.0}
