"""The instantaneous trendline's own worked examples; the shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import fma
from average_checks import saved, walk

it = kelvox.indicators.instantaneoustrendline

ALPHAS = [1.0110610074211877, 0.7628985935354109, 0.6143542265249139, 0.5205153741367684]


def test_first_alphas_and_the_seeded_trigger():
    x = walk(40, 1)
    (trend, trigger, dc, alpha), state = it.indicator([x], [], [True, True, True])
    assert alpha[:4].tolist() == ALPHAS
    assert dc[:2].tolist() == [0.9781200000000001, 1.6215804000000003]
    seed = (x[19] + (x[21] + (x[20] + x[20]))) * 0.25
    seed2 = (x[18] + (x[20] + (x[19] + x[19]))) * 0.25
    a = ALPHAS[0]
    a2, b = a * a, 1.0 - a
    first = fma(b + b, seed, fma(-(b * b), seed2, fma(a + a2 * -0.25, x[22],
                                                      fma(a2 * 0.5, x[21], -((a + a2 * -0.75) * x[20])))))
    assert trend[0] == first and trigger[0] == (first + first) - seed
    s = saved(state)["state"]
    assert list(s) == ["hd", "it_prev", "it_prev2", "alpha"]
    assert s["it_prev"] == trend[-1] and s["it_prev2"] == trend[-2] and s["alpha"] == alpha[-1]


def test_restore_takes_alpha_from_the_kept_period():
    _, state = it.indicator([walk(40, 3)], [])
    before = state.__getstate__()
    bad = json.loads(before["inner"])
    want = 2.0 / (bad["state"]["hd"]["smooth_period"] + 1.0)
    assert bad["state"]["alpha"] == want
    bad["state"]["alpha"] = 0.5
    with pytest.raises(RuntimeError) as err:
        state.__setstate__({"inner": json.dumps(bad, separators=(",", ":"))})
    assert str(err.value) == ("Deserialization failed: invalid value: floating point `0.5`, "
                              f"expected alpha equal to {want!r}")
    assert state.__getstate__() == before


def test_selections_and_lengths():
    x = walk(23, 2)
    assert [len(a) for a in it.indicator([x], [], [True, True, True])[0]] == [1, 1, 1, 1]
    assert len(it.indicator([x], [])[0]) == 1
    outs, _ = it.indicator([walk(30, 3)], [], [False, True])
    assert len(outs) == 2 and outs[1][0] == 0.9781200000000001
    assert len(it.indicator([x], [], [False, False, True, True, True])[0]) == 2
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        it.indicator([x[:22]], [])
    assert it.min_data([]) == it.min_data([5.0, 6.0, 7.0]) == 23


def test_constant_series_stays_near_the_constant():
    (trend, trigger), _ = it.indicator([np.full(60, 7.0)], [], [True])
    np.testing.assert_allclose(trend, 7.0, rtol=1e-13)
    np.testing.assert_allclose(trigger, 7.0, rtol=1e-13)


def test_nan_price_keeps_the_cycle_finite():
    x = walk(80, 4)
    x[40] = math.nan
    (trend, _, dc, alpha), _ = it.indicator([x], [], [True, True, True])
    assert np.isnan(trend[18:]).all() and np.isfinite(dc).all() and np.isfinite(alpha).all()


def test_lanes_of_ragged_series():
    xs = [walk(n, n) for n in (23, 90, 40, 61)]
    outs, states = it.simd_by_assets([[x] for x in xs], [], [True, False, True])
    for x, o in zip(xs, outs):
        single, _ = it.indicator([x], [], [True, False, True])
        assert len(o) == 3
        for a, b in zip(o, single):
            np.testing.assert_allclose(a, b, rtol=1e-12)
