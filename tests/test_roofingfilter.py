"""The roofing filter's own worked examples and quirks; the shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox
from arrays import arr, fma
from average_checks import assets_match_single_runs, options_match_single_runs, saved, walk
from rowkit import assert_bits_equal

roofingfilter = kelvox.indicators.roofingfilter
highpass = kelvox.indicators.highpass
supersmoother = kelvox.indicators.supersmoother


@pytest.mark.parametrize("options, n, roof, hp", [
    ([10, 48], 49, 1, 1), ([48, 10], 49, 1, 39), ([48, 10], 100, 52, 90), ([10.9, 48.2], 60, 12, 12)])
def test_lengths_and_the_highpass_output(options, n, roof, hp):
    x = walk(n, n)
    outs, _ = roofingfilter.indicator([x], options, [True])
    assert [len(o) for o in outs] == [roof, hp]
    assert_bits_equal(outs[1], highpass.indicator([x], [options[1]])[0][0])
    for sel in (None, [], [False]):
        assert len(roofingfilter.indicator([x], options, sel)[0]) == 1
    assert len(roofingfilter.indicator([x], options, [True, False])[0]) == 2
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        roofingfilter.indicator([x[:max(int(options[0]), int(options[1]))]], options)


def test_multipliers_and_saved_text():
    x = walk(60, 1)
    _, state = roofingfilter.indicator([x], [10, 4])
    s = saved(state)
    assert s["multipliers"] == [[1.158160584385297, -0.411295887559595, 0.2531353031742981], [0.0, 0.5]]
    text = state.__getstate__()["inner"]
    assert text.startswith('{"multipliers":[[1.158160584385297,-0.411295887559595,0.2531353031742981],[0.0,0.5]],'
                           '"state":{"ss_state":{"y1":')
    assert s["state"]["ss_state"]["prev_real"] == s["state"]["hp_state"]["y1"]
    assert s["state"]["hp_state"]["prev_real"] == x[-1]


def test_smoother_reads_its_own_previous_input():
    # A restored state whose two copies of the last high-pass value differ:
    # the smoother reads its own.
    _, state = roofingfilter.indicator([walk(20, 2)], [10, 4])
    s = saved(state)
    s["state"]["ss_state"]["prev_real"] = 0.0
    s["state"]["hp_state"] = {"y1": 1.0, "prev_real": 0.0}
    import json
    state.__setstate__({"inner": json.dumps(s, separators=(",", ":"))})
    (roof, hp) = state.batch_indicator([arr(2.0)], [True])
    c2, c3, c1 = s["multipliers"][0]
    y1, y2 = s["state"]["ss_state"]["y1"], s["state"]["ss_state"]["y2"]
    assert hp.tolist() == [fma(0.0, 1.0, 0.5 * 2.0)]
    assert roof.tolist() == [fma(c1 * 0.5, 0.0 + hp[0], fma(c2, y1, c3 * y2))]


def test_lane_examples():
    x = walk(100, 3)
    sets = [[10, 10], [10, 8], [20, 5], [15, 15]]
    outs, states = roofingfilter.simd_by_options([x], sets)
    assert [len(o[0]) for o in outs] == [90, 90, 80, 85] and all(len(o) == 1 for o in outs)
    outs, states = roofingfilter.simd_by_options([x], sets, [True])
    assert [len(o[1]) for o in outs] == [90, 92, 95, 85]
    options_match_single_runs(roofingfilter, x, sets, [True], [True])
    outs, states = roofingfilter.simd_by_options([x], [[2.9, 3.9], [2, 3]])
    assert_bits_equal(outs[0][0], outs[1][0])
    assert states[0].__getstate__() == states[1].__getstate__()
    assets_match_single_runs(roofingfilter, [walk(60, 1), walk(49, 2), walk(80, 3), walk(50, 4)], [48, 10], [True],
                             [True])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        roofingfilter.simd_by_options([x[:5]], [[10, 3], [0.5, 2]])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
        roofingfilter.simd_by_options([x[:20]], [[10, 3], [0.5, 2]])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        roofingfilter.simd_by_assets([[x], [x[:50]]], [0.5, 100])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        roofingfilter.simd_by_assets([[x], [x]], [0.5, 60])


def test_min_data():
    for opts, expected in (([10, 48], 49), ([48, 10], 49), ([math.nan, 48], 49), ([48, math.nan], 49),
                           ([math.nan, math.nan], 1), ([10, 48, 99], 49), ([2.0 ** 64, 1], 2 ** 64)):
        assert roofingfilter.min_data(opts) == expected
    for opts in ([], [10]):
        with pytest.raises(ValueError, match=f"^Expected 2 options, got {len(opts)}$"):
            roofingfilter.min_data(opts)
