"""The super smoother's own worked examples and quirks; the shared suite covers the rest."""
import json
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


def test_restored_multipliers_are_those_of_a_period():
    """The period is not kept: a restored triple must be the one some period
    makes, found from c3 (which falls as the period grows) and compared bit
    for bit. Every period's state restores; a triple mixed from two
    neighbouring periods does not."""
    x = walk(1_000_004, 5)
    periods = [*range(1, 300), 1000, 4999, 65537, 1_000_003]
    triples = {}
    for p in periods:
        _, state = supersmoother.indicator([x[:p + 1]], [float(p)])
        text = state.__getstate__()
        state.__setstate__(text)
        assert state.__getstate__() == text
        triples[p] = saved(state)["multipliers"]
    _, state = supersmoother.indicator([x[:11]], [10.0])
    before = state.__getstate__()
    for p in periods[:-1]:
        q = p + 1 if p + 1 in triples else None
        if q is None:
            continue
        for k in (0, 2):
            mixed = list(triples[p])
            mixed[k] = triples[q][k]
            with pytest.raises(RuntimeError) as err:
                state.__setstate__({"inner": json.dumps({"multipliers": mixed, "state": saved(state)["state"]})})
            assert str(err.value).startswith(
                f"Deserialization failed: invalid value: floating point `{mixed[k]!r}`, "
                f"expected multipliers[{k}] equal to {triples[p][k]!r}")
            assert state.__getstate__() == before


@pytest.mark.parametrize("c3, message", [
    (-0.0001, "expected multipliers[1] in [-1.0, -0.00013852994804330142]"),
    (-1.5, "expected multipliers[1] in [-1.0, -0.00013852994804330142]"),
    # No period gives this c3: the first period below it is named.
    (-0.4, "expected multipliers[1] equal to -0.411295887559595"),
])
def test_restored_c3_outside_every_period(c3, message):
    _, state = supersmoother.indicator([walk(12, 1)], [10.0])
    before = state.__getstate__()
    bad = saved(state)
    bad["multipliers"][1] = c3
    with pytest.raises(RuntimeError) as err:
        state.__setstate__({"inner": json.dumps(bad)})
    assert str(err.value).startswith(f"Deserialization failed: invalid value: floating point `{c3!r}`, " + message)
    assert state.__getstate__() == before
