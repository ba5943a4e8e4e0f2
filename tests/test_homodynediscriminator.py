"""The homodyne discriminator's own worked examples and saved texts; the
shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr
from average_checks import saved, walk

hd = kelvox.indicators.homodynediscriminator

FIRST = [0.9781200000000001, 1.6215804000000003, 2.2554508680000005, 2.842345681560001]


@pytest.mark.parametrize("x", [walk(40, 1), np.full(40, math.nan), np.zeros(40), np.arange(40.0)])
def test_first_four_periods_for_any_input(x):
    (out,), _ = hd.indicator([x], [])
    assert out[:4].tolist() == FIRST


def test_warm_up_state_and_lengths():
    x = walk(23, 2)
    (out,), state = hd.indicator([x], [])
    assert out.tolist() == FIRST[:1]
    s = saved(state)["state"]
    # One step past the warm-up: positions (2, 5, 6, 0) + 1.
    assert [s[k]["index"] for k in ("price_buf", "smooth_buf", "detrender_buf", "iq1_buf")] == [3, 6, 0, 1]
    assert [s[k]["count"] for k in ("price_buf", "smooth_buf", "detrender_buf", "iq1_buf")] == [4, 7, 7, 7]
    assert all(len(v) == 2 for v in s["iq1_buf"]["vals"])
    assert state.__getstate__()["inner"].startswith('{"state":{"price_buf":{"vals":[')
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        hd.indicator([x[:22]], [])
    with pytest.raises(ValueError, match=r"^Expected 0 options, got 1$"):
        hd.indicator([x], [14])
    assert hd.min_data([]) == 23 and hd.min_data([5.0, 6.0]) == 23


def test_nan_drives_the_period_towards_fifty():
    x = walk(300, 3)
    x[100] = math.nan
    (out,), state = hd.indicator([x], [])
    assert np.isfinite(out).all() and out[-1] > 49.0
    assert '"i2_prev":null' in state.__getstate__()["inner"]


def test_restore_checks_the_ring_positions():
    _, state = hd.indicator([walk(40, 4)], [])
    before = state.__getstate__()
    for ring, field, value, message in (
            ("price_buf", "index", 4, "invalid value: integer `4`, expected index below 4"),
            ("iq1_buf", "index", 7, "invalid value: integer `7`, expected index below 7"),
            ("smooth_buf", "count", 8, "invalid value: integer `8`, expected count at most 7")):
        bad = json.loads(before["inner"])
        bad["state"][ring][field] = value
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": json.dumps(bad, separators=(",", ":"))})
        assert str(err.value).startswith("Deserialization failed: " + message), str(err.value)
        assert state.__getstate__() == before


def test_lanes_against_single_runs():
    xs = [walk(n, n) for n in (23, 300, 57, 120)]
    outs, states = hd.simd_by_assets([[x] for x in xs], [])
    more = walk(30, 9)
    for x, o, st in zip(xs, outs, states):
        (single,), single_state = hd.indicator([x], [])
        np.testing.assert_allclose(o[0], single, rtol=1e-12)
        assert o[0][:4].tolist() == FIRST[:len(o[0])]
        np.testing.assert_allclose(st.batch_indicator([more])[0], single_state.batch_indicator([more])[0], rtol=1e-12)
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        hd.simd_by_assets([[xs[1]], [xs[0][:22]]], [])
