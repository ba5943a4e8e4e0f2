"""The cyber cycle's own worked examples and mends; the shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr, fma
from average_checks import saved, walk

cc = kelvox.indicators.cybercycle


def smooth(p0, p1, p2, p3):
    return (fma(p1, 2.0, p0) + fma(p2, 2.0, p3)) * 0.16666666666666666


def test_first_value_by_hand_and_saved_state():
    x = walk(7, 1)
    (cycle, trigger), state = cc.indicator([x], [0.07], [True])
    t = 0.07 * -0.5 + 1.0
    u = 1.0 - 0.07
    m0, m1, m2 = t * t, u + u, u * u
    diff = [((x[i] - (x[i - 1] + x[i - 1])) + x[i - 2]) * 0.25 for i in (4, 5)]
    s = [smooth(x[i], x[i - 1], x[i - 2], x[i - 3]) for i in (4, 5, 6)]
    d = fma(s[1], -2.0, s[2]) + s[0]
    assert cycle.tolist() == [fma(m0, d, fma(m1, diff[1], -(m2 * diff[0])))]
    assert trigger.tolist() == [diff[1]]
    st = saved(state)
    assert st["multipliers"] == [m0, m1, m2]
    ring = st["state"]
    assert (ring["price_buf"]["index"], ring["price_buf"]["count"]) == (3, 4)
    assert (ring["smooth_buf"]["index"], ring["smooth_buf"]["count"]) == (1, 3)
    assert list(ring) == ["price_buf", "smooth_buf", "cycle_prev", "cycle_prev2"]


def test_checks_and_selections():
    x = walk(20, 2)
    for bad in (0.0, -0.0, 1.0, -0.5, 2.0, math.nan):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
            cc.indicator([x[:3]], [bad])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
            cc.simd_by_assets([[x], [x[:3]]], [bad])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
            cc.simd_by_options([x[:3]], [[0.07], [bad]])
    for ok in (5e-324, 0.9999999999999999):
        assert len(cc.indicator([x], [ok])[0][0]) == 14
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        cc.indicator([x[:6]], [0.07])
    for sel, count in ((None, 1), ([], 1), ([False, True], 1), ([True], 2), ([True, False], 2)):
        assert len(cc.indicator([x], [0.07], sel)[0]) == count
    assert cc.min_data([]) == cc.min_data([0.5, 9.0]) == 7


def test_constant_series_is_zero():
    (cycle, trigger), _ = cc.indicator([np.full(30, 5.0)], [0.3], [True])
    assert set(cycle.tolist()) == {0.0} and set(trigger.tolist()) == {0.0}


def test_restore_refuses_ring_positions_outside_the_slots():
    _, state = cc.indicator([walk(20, 3)], [0.07])
    before = state.__getstate__()
    for ring, value, message in (("price_buf", 4, "invalid value: integer `4`, expected index below 4"),
                                 ("smooth_buf", 3, "invalid value: integer `3`, expected index below 3")):
        bad = json.loads(before["inner"])
        bad["state"][ring]["index"] = value
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": json.dumps(bad, separators=(",", ":"))})
        assert str(err.value).startswith("Deserialization failed: " + message), str(err.value)
        assert state.__getstate__() == before


def test_restore_takes_the_multipliers_of_every_alpha():
    # alpha is not kept and the triple does not give it back exactly: the
    # tiniest alphas, the last double below 1 and the grid of [0.25, 0.5),
    # where 1 - alpha and 1 - alpha / 2 round to even apart, restore too.
    rng = np.random.default_rng(7)
    alphas = [5e-324, 2.0**-1022, 2.0**-60, 2.0**-54, 2.0**-53, 0.07, 0.25, 0.5, 1.0 - 2.0**-53]
    alphas += list(rng.uniform(0.0, 1.0, 200)) + list(10.0 ** rng.uniform(-300.0, 0.0, 200))
    alphas += [float(k) * 2.0**-54 for k in rng.integers(2**52, 2**53, 200)]
    x = walk(7, 4)
    _, state = cc.indicator([x], [0.3])
    for a in alphas:
        text = cc.indicator([x], [a])[1].__getstate__()
        state.__setstate__(text)
        assert state.__getstate__() == text, a


def test_restore_refuses_multipliers_no_alpha_makes():
    _, state = cc.indicator([walk(20, 3)], [0.07])
    before = state.__getstate__()
    for k, value, message in (
            (1, 5.0, "`5.0`, expected multipliers[1] in [2.220446049250313e-16, 2.0]"),
            # alpha 0.5's m1 beside alpha 0.07's m0 and m2.
            (1, 1.0, "`0.931225`, expected multipliers[0] equal to 0.5625"),
            (0, 0.9, "`0.9`, expected multipliers[0] equal to 0.931225"),
            (2, 0.5, "`0.5`, expected multipliers[2] equal to 0.8648999999999999")):
        bad = json.loads(before["inner"])
        bad["multipliers"][k] = value
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": json.dumps(bad, separators=(",", ":"))})
        assert str(err.value) == "Deserialization failed: invalid value: floating point " + message
        assert state.__getstate__() == before


def test_lane_states_equal_single_states():
    xs = [walk(n, n) for n in (7, 40, 9, 100)]
    _, states = cc.simd_by_assets([[x] for x in xs], [0.2], [True])
    for x, st in zip(xs, states):
        assert st.__getstate__() == cc.indicator([x], [0.2])[1].__getstate__()
    x = walk(50, 5)
    _, states = cc.simd_by_options([x], [[0.07], [0.5]])
    assert [s.__getstate__() for s in states] == [cc.indicator([x], [a])[1].__getstate__() for a in (0.07, 0.5)]
