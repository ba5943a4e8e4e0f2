"""The trend mode's own worked examples and mends; the shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from average_checks import saved, walk

tm = kelvox.indicators.trendmode
cc = kelvox.indicators.cybercycle


def test_fixed_mode_cycle_is_the_cyber_cycle():
    x = walk(200, 1)
    (mode, cycle, peak), state = tm.indicator([x], [0.07], [True, True])
    assert np.array_equal(cycle, cc.indicator([x], [0.07])[0][0][49:])
    assert set(np.unique(mode).tolist()) <= {0.0, 1.0}
    assert np.array_equal(mode, ((np.abs(cycle) < peak * 0.2) & (peak > 0.0)).astype(float))
    s = saved(state)
    assert list(s) == ["alpha", "multipliers", "state"] and list(s["state"]) == ["hd", "cc", "pk"]
    assert s["multipliers"] == saved(cc.indicator([x], [0.07])[1])["multipliers"]


def test_adaptive_mode_and_lengths():
    x = walk(56, 2)
    outs, state = tm.indicator([x], [0.0], [True, True])
    assert [len(o) for o in outs] == [1, 1, 1]
    assert saved(state)["multipliers"] == [0.0, 0.0, 0.0]
    # -0.0 is the adaptive mode too; the option is kept as given.
    negative = saved(tm.indicator([x], [-0.0])[1])
    assert negative["alpha"] == 0.0 and negative["state"] == saved(state)["state"]
    # A restore takes it back as saved, as it takes any alpha the option test does.
    kept = tm.indicator([x], [-0.0])[1].__getstate__()
    assert '"alpha":-0.0' in kept["inner"]
    state.__setstate__(kept)
    assert state.__getstate__() == kept
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        tm.indicator([x[:55]], [0.0])
    for sel, count in ((None, 1), ([True], 2), ([False, True], 2), ([True, True, True], 3)):
        assert len(tm.indicator([x], [0.2], sel)[0]) == count
    assert tm.min_data([]) == tm.min_data([0.3]) == 56


@pytest.mark.parametrize("alpha", [-0.1, 1.0, 2.0, math.nan])
def test_invalid_alpha_before_the_length(alpha):
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
        tm.indicator([walk(5, 3)], [alpha])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        tm.simd_by_assets([[walk(60, 3)], [walk(5, 4)]], [alpha])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
        tm.simd_by_options([walk(5, 3)], [[0.07], [alpha]])


def test_options_share_one_homodyne_bit_for_bit():
    x = walk(150, 5)
    sets = [[0.07], [0.0], [0.5], [0.07]]
    outs, states = tm.simd_by_options([x], sets, [True, True])
    for o, s, opts in zip(outs, states, sets):
        single, single_state = tm.indicator([x], opts, [True, True])
        assert all(np.array_equal(a, b) for a, b in zip(o, single))
        assert s.__getstate__() == single_state.__getstate__()
