"""The super smoother's own worked examples and quirks; the shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox
from arrays import arr, fma
from average_checks import assets_match_single_runs, options_match_single_runs, saved, walk

supersmoother = kelvox.indicators.supersmoother


@pytest.mark.parametrize("period, multipliers", [
    (10.0, [1.158160584385297, -0.411295887559595, 0.2531353031742981]),
    (1.0, [-0.00628280588830322, -0.00013852994804330142, 1.0064213358363465]),
    (1.5, [-0.00628280588830322, -0.00013852994804330142, 1.0064213358363465])])
def test_multipliers(period, multipliers):
    _, state = supersmoother.indicator([walk(12, 1)], [period])
    assert saved(state)["multipliers"] == multipliers


def test_worked_steps_and_saved_text():
    # Period 1: one warm-up step from zeros, then the filter with the
    # stated operation order.
    x = arr(2.0, 3.0, 5.0)
    (out,), state = supersmoother.indicator([x], [1.0])
    c2, c3, c1 = saved(state)["multipliers"]
    h = c1 * 0.5
    y0 = fma(h, 0.0 + 2.0, fma(c2, 0.0, c3 * 0.0))
    y1 = fma(h, 2.0 + 3.0, fma(c2, y0, c3 * 0.0))
    y2 = fma(h, 3.0 + 5.0, fma(c2, y1, c3 * y0))
    assert out.tolist() == [y1, y2]
    assert saved(state)["state"] == {"y1": y2, "y2": y1, "prev_real": 5.0}
    assert state.__getstate__()["inner"].startswith(
        '{"multipliers":[-0.00628280588830322,-0.00013852994804330142,1.0064213358363465],"state":{"y1":')


def test_lengths_and_min_data():
    x = walk(11, 2)
    assert len(supersmoother.indicator([x], [10])[0][0]) == 1
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        supersmoother.indicator([x[:10]], [10])
    assert supersmoother.min_data([10.9]) == 11 and supersmoother.min_data([math.nan]) == 1
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        supersmoother.min_data([])


def test_lane_examples():
    x = walk(100, 3)
    outs, _ = supersmoother.simd_by_options([x], [[10], [10], [20], [30]])
    assert [len(o[0]) for o in outs] == [90, 90, 80, 70]
    options_match_single_runs(supersmoother, x, [[10], [10], [20], [30]])
    assets_match_single_runs(supersmoother, [walk(50, 1), walk(100, 2)], [10.0])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        supersmoother.simd_by_options([x[:40]], [[5], [50]])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        supersmoother.simd_by_assets([[x], [arr()]], [0.5])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        supersmoother.simd_by_assets([[x], [x[:1]]], [0.5])
