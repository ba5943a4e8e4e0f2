"""The cyber-cycle Fisher transform's own worked examples and mends; the shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from average_checks import saved, walk

ccf = kelvox.indicators.ccfisher
tm = kelvox.indicators.trendmode


def test_first_steps_are_the_trend_mode_and_the_signal_lags():
    x = walk(200, 1)
    for alpha in (0.07, 0.0):
        (fisher, signal, mode, cycle, peak), state = ccf.indicator([x], [alpha], [True, True, True])
        assert all(np.array_equal(a, b) for a, b in zip((mode, cycle, peak), tm.indicator([x], [alpha], [True, True])[0]))
        assert np.array_equal(signal[1:], fisher[:-1])
        s = saved(state)["state"]
        assert list(s) == ["hd", "cc", "pk", "val1", "fish"] and s["fish"] == fisher[-1]
        v = s["val1"]
        assert -0.999 <= v <= 0.999 and fisher[-1] == math.log((v + 1.0) / (1.0 - v)) * 0.5


def test_lengths_selections_and_checks():
    x = walk(56, 2)
    assert [len(o) for o in ccf.indicator([x], [0.07], [True, True, True])[0]] == [1] * 5
    for sel, count in ((None, 2), ([True], 3), ([False, False, True], 3), ([True, True, True, True], 5)):
        assert len(ccf.indicator([x], [0.07], sel)[0]) == count
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        ccf.indicator([x[:55]], [0.07])
    for bad in (-0.1, 1.0, math.nan):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
            ccf.indicator([x[:5]], [bad])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
            ccf.simd_by_assets([[x], [x[:5]]], [bad])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
            ccf.simd_by_options([x[:5]], [[0.07], [bad]])
    assert ccf.min_data([]) == ccf.min_data([0.5, 3.0]) == 56


def test_a_nan_price_passes_through_the_clamp_in_every_path():
    x = walk(150, 3)
    x[100] = math.nan
    (fisher, _), _ = ccf.indicator([x], [0.07])
    assert np.isnan(fisher[45:]).all() and not np.isnan(fisher[:45]).any()
    outs, _ = ccf.simd_by_assets([[x], [walk(150, 4)]], [0.07])
    assert np.array_equal(np.isnan(outs[0][0]), np.isnan(fisher))
    assert not np.isnan(outs[1][0]).any()
    outs, _ = ccf.simd_by_options([x], [[0.07], [0.3]])
    assert np.array_equal(np.isnan(outs[0][0]), np.isnan(fisher))


def test_options_share_one_homodyne_bit_for_bit():
    # The homodyne, cycle, peak and trend mode are the single-series bits;
    # the Fisher value and its signal take the lanes' fused smoothing and
    # lane logarithm, so they agree to rounding.
    x = walk(120, 5)
    sets = [[0.07], [0.0], [0.5], [0.2]]
    outs, states = ccf.simd_by_options([x], sets, [True, True, True])
    for o, s, opts in zip(outs, states, sets):
        single, single_state = ccf.indicator([x], opts, [True, True, True])
        assert all(np.array_equal(a, b) for a, b in zip(o[2:], single[2:]))
        for a, b in zip(o[:2], single[:2]):
            np.testing.assert_allclose(a, b, rtol=0, atol=1e-12)
        lane, one = (json.loads(t.__getstate__()["inner"]) for t in (s, single_state))
        for key in ("hd", "cc", "pk"):
            assert lane["state"][key] == one["state"][key]


def test_a_constant_series_gives_exact_zeros_in_every_path():
    # The lane logarithm of 1.0 is exactly 0.0.
    x = np.full(80, 3.25)
    (fisher, signal), _ = ccf.indicator([x], [0.07])
    by_assets, _ = ccf.simd_by_assets([[x], [x]], [0.07])
    by_options, _ = ccf.simd_by_options([x], [[0.07], [0.0]])
    for f, g in [(fisher, signal)] + [tuple(o[:2]) for o in by_assets + by_options]:
        assert not f.any() and not g.any()


def test_restore_checks_alpha_and_its_multipliers():
    x = walk(60, 4)
    _, state = ccf.indicator([x], [0.07])
    before = state.__getstate__()
    fixed = json.loads(before["inner"])
    adaptive = json.loads(ccf.indicator([x], [0.0])[1].__getstate__()["inner"])
    for text, message in (
            (dict(fixed, alpha=1.0), "`1.0`, expected alpha in [0.0, 1.0)"),
            (dict(fixed, alpha=0.5), "`0.931225`, expected multipliers[0] equal to 0.5625"),
            # Adaptive mode steps without them, and keeps zeros.
            (dict(adaptive, multipliers=fixed["multipliers"]), "`0.931225`, expected multipliers[0] equal to 0.0")):
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": json.dumps(text, separators=(",", ":"))})
        assert str(err.value) == "Deserialization failed: invalid value: floating point " + message
        assert state.__getstate__() == before
    # The option test takes -0.0 (the adaptive mode) and keeps it: so does a restore.
    kept = ccf.indicator([x], [-0.0])[1].__getstate__()
    assert '"alpha":-0.0' in kept["inner"]
    state.__setstate__(kept)
    assert state.__getstate__() == kept
