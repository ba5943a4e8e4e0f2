"""Vortex: the worked example with its saved text, lengths, the multi-asset
true range, texts of the module, refused restores and huge or NaN periods;
the shared suite covers the rest."""
import numpy as np
import pytest

import kelvox
from arrays import arr

vortex = kelvox.indicators.vortex
NAN = float("nan")
INF = float("inf")

H, L, C = arr(3, 4, 5), arr(1, 2, 3), arr(2, 3, 4)
SAVED = ('{"buffer":{"index":0,"capacity":1,"count":1,"prev_idx":0,"vecs":[[2.0],[[3.0,1.0]]]},'
         '"vm_sums":[3.0,1.0],"prev_low_high":[3.0,5.0],"prev_close":4.0,"tr_sum":2.0}')


def bars(n, seed):
    rng = np.random.default_rng(seed)
    close = 100 * np.exp(np.cumsum(rng.normal(0, 0.01, n)))
    spread = rng.uniform(0.001, 0.01, n) * close
    return [close + spread, close - spread, close]


def test_worked_example_and_saved_text():
    (up, down, tr), state = vortex.indicator([H, L, C], [1], [True])
    assert (up.tolist(), down.tolist(), tr.tolist()) == ([1.5], [0.5], [2.0, 2.0])
    assert state.__getstate__() == {"inner": SAVED}
    assert state.get_info() == "Vortex State - internal state for Vortex Indicator"
    assert type(state).__doc__ == "Vortex State wrapper for Python"
    _, other = vortex.indicator(bars(30, 1), [5])
    other.__setstate__({"inner": SAVED})
    nxt = [arr(6), arr(4), arr(5)]
    assert [x.tolist() for x in other.batch_indicator(nxt)] == [x.tolist() for x in state.batch_indicator(nxt)]


def test_lengths_and_flat_series():
    b = bars(30, 2)
    assert [len(o) for o in vortex.indicator(b, [14], [True])[0]] == [15, 15, 29]
    # n = p + 1: vi_up and vi_down are empty and left out.
    assert [len(o) for o in vortex.indicator([x[:15] for x in b], [14], [True])[0]] == [14]
    with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
        vortex.indicator([x[:14] for x in b], [14])
    assert vortex.indicator(b, [2.9])[0][0].tolist() == vortex.indicator(b, [2])[0][0].tolist()
    f = np.full(10, 5.0)
    assert all(np.isnan(o).all() for o in vortex.indicator([f, f, f], [3])[0])


def test_multi_asset_true_range_of_an_inverted_bar():
    b = bars(12, 3)
    b[0][6], b[1][6], b[2][5] = 1.0, 2.0, 1.5  # high below low, previous close between
    (_, _, tr), _ = vortex.indicator(b, [2], [True])
    outs, _ = vortex.simd_by_assets([b, b], [2], [True])
    assert tr[5] == 0.5 and outs[0][2][5] == 0.0
    opts, _ = vortex.simd_by_options(b, [[2], [3]], [True])
    assert opts[0][2].tolist() == tr.tolist()


def test_module_texts_and_check_order():
    b = bars(30, 4)
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        vortex.indicator(b[:2], [14, 2])
    with pytest.raises(ValueError, match=r"^Vortex requires 3 input arrays, got 2$"):
        vortex.indicator(b[:2], [14])
    for p in (0.5, NAN):
        with pytest.raises(ValueError, match=r"^Calculation error: Invalid options provided$"):
            vortex.indicator([x[:1] for x in b], [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
            vortex.simd_by_assets([b, b], [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
            vortex.simd_by_options(b, [[p], [3]])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        vortex.simd_by_assets([b, [x[:0] for x in b]], [0.5])
    assert [vortex.min_data([x]) for x in (14, 0.5, 0, -3, NAN)] == [15, 1, 1, 1, 1]
    assert vortex.min_data([INF]) == 2 ** 64
    for p in (INF, 2.0 ** 64):
        with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
            vortex.indicator(b, [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
            vortex.simd_by_assets([b, b], [p])


@pytest.mark.parametrize(
    "inner, message",
    [
        ("{}", "missing field `buffer`"),
        (SAVED + " x", "trailing characters"),
        (SAVED.replace('"capacity":1', '"capacity":2'), "expected vecs.0 with 2 elements"),
        (SAVED.replace('"index":0', '"index":1'), "index"),
        (SAVED.replace('"count":1', '"count":0'), "count"),
        (SAVED.replace('[[3.0,1.0]]', '[]'), "vecs.1"),
        (SAVED.replace('"vm_sums":[3.0,1.0]', '"vm_sums":[3.0]'), "an array of length 2"),
        (SAVED.replace('"prev_low_high":[3.0,5.0]', '"prev_low_high":[3.0,5.0,1.0]'), "trailing characters"),
        ("[" + SAVED[10:SAVED.index(',"vm_sums"')] + "]", "struct IndicatorState with 5 elements"),
    ],
)
def test_refused_restores_keep_the_old_state(inner, message):
    _, state = vortex.indicator([H, L, C], [1])
    with pytest.raises(RuntimeError, match=r"^Deserialization error: .*" + message):
        state.__setstate__({"inner": inner})
    assert state.__getstate__() == {"inner": SAVED}
