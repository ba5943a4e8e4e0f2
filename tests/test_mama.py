"""MAMA's own worked examples, quirks and mends; the shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import fma
from average_checks import saved, walk

mama = kelvox.indicators.mama


def test_ones_give_fast_limit_and_one():
    (m, f, dc, alpha), state = mama.indicator([np.ones(40)], [0.5, 0.05], [True, True])
    assert set(alpha.tolist()) == {0.5} and set(m.tolist()) == {1.0} and set(f.tolist()) == {1.0}
    assert dc[:2].tolist() == [0.9781200000000001, 1.6215804000000003]
    s = saved(state)
    assert list(s) == ["state", "fast_limit", "slow_limit"] and (s["fast_limit"], s["slow_limit"]) == (0.5, 0.05)
    assert list(s["state"]) == ["hd", "prev_phase", "mama", "fama", "alpha"]


def test_first_value_and_lengths():
    x = walk(23, 1)
    (m, f, dc, alpha), state = mama.indicator([x], [0.5, 0.05], [True, True])
    a = alpha[0]
    assert m[0] == fma(a, x[22], (1.0 - a) * x[22])
    h = a * 0.5
    assert f[0] == fma(h, m[0], (1.0 - h) * x[22])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        mama.indicator([x[:22]], [0.5, 0.05])
    for sel, count in ((None, 2), ([], 2), ([True], 3), ([False, True], 3), ([True, True, True], 4)):
        assert len(mama.indicator([x], [1.0, 0.05], sel)[0]) == count
    assert mama.min_data([]) == mama.min_data([1.0, 2.0, 3.0]) == 23


@pytest.mark.parametrize("limits", [[0.05, 0.5], [0.5, 0.5], [1.5, 0.05], [0.5, 0.0], [0.0, -0.1],
                                    [math.nan, 0.05], [0.5, math.nan]])
def test_invalid_limits_before_the_length(limits):
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
        mama.indicator([walk(5, 2)], limits)
    # The lane paths test the lengths first.
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        mama.simd_by_assets([[walk(30, 2)], [walk(5, 3)]], limits)
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        mama.simd_by_options([walk(22, 2)], [[0.5, 0.05], limits])


@pytest.mark.parametrize("key, value, message", [
    # Limits the options refuse: crossing or equal, outside (0, 1].
    ("slow_limit", 0.6, "floating point `0.6`, expected slow_limit in (0.0, 0.5)"),
    ("slow_limit", 0.5, "floating point `0.5`, expected slow_limit in (0.0, 0.5)"),
    ("slow_limit", -0.05, "floating point `-0.05`, expected slow_limit in (0.0, 0.5)"),
    ("fast_limit", 1.25, "floating point `1.25`, expected fast_limit in (0.0, 1.0]"),
    ("fast_limit", 0.05, "floating point `0.05`, expected slow_limit in (0.0, 0.05)"),
    # The last alpha lies between the limits.
    ("alpha", 0.75, "floating point `0.75`, expected alpha in [0.05, 0.5]"),
])
def test_restore_refuses_limits_the_options_refuse(key, value, message):
    _, state = mama.indicator([walk(40, 5)], [0.5, 0.05])
    before = state.__getstate__()
    bad = json.loads(before["inner"])
    (bad["state"] if key == "alpha" else bad)[key] = value
    with pytest.raises(RuntimeError) as err:
        state.__setstate__({"inner": json.dumps(bad, separators=(",", ":"))})
    assert str(err.value).startswith("Deserialization failed: invalid value: " + message)
    assert state.__getstate__() == before


def test_lanes_against_single_runs():
    x = walk(150, 7)
    sets = [[0.5, 0.05], [1.0, 0.01], [0.3, 0.1], [0.5, 0.05]]
    outs, states = mama.simd_by_options([x], sets, [True, True])
    for o, limits, st in zip(outs, sets, states):
        single, _ = mama.indicator([x], limits, [True, True])
        for a, b in zip(o, single):
            np.testing.assert_allclose(a, b, rtol=1e-12)
        assert (saved(st)["fast_limit"], saved(st)["slow_limit"]) == tuple(limits)
