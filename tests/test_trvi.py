"""TRVI: the steps against a reference of the same operations, lengths and
alignment (period 1 and fractional periods), the multi-asset true range,
texts of the module, refused restores and huge or NaN periods; the shared
suite covers the rest."""
import numpy as np
import pytest

import kelvox
from arrays import arr

trvi = kelvox.indicators.trvi
NAN = float("nan")
INF = float("inf")


def bars(n, seed):
    rng = np.random.default_rng(seed)
    close = 100 * np.exp(np.cumsum(rng.normal(0, 0.01, n)))
    spread = rng.uniform(0.001, 0.01, n) * close
    return [close + spread, close - spread, close]


def fma(a, b, c):
    from fractions import Fraction
    return float(Fraction(a) * Fraction(b) + Fraction(c))


def reference(h, l, c, p):
    alpha = 2.0 / (p + 1.0)
    beta = 1.0 - alpha
    pc, emas, out, trs, ema_out = float(c[0]), [], [], [], []
    for j in range(1, len(h)):
        hj, lj = float(h[j]), float(l[j])
        r = hj - lj
        r = max(r, abs(hj - pc), abs(lj - pc))
        e = fma(r if not emas else emas[-1], beta, alpha * r)
        if j >= 2 * p - 1:
            old = emas[-p] if len(emas) >= p else 0.0
            out.append(((e - old) / old) * 100.0 if old != 0 else (INF if e > 0 else NAN))
        emas.append(e)
        trs.append(r)
        if j >= p + 1:
            ema_out.append(e)
        pc = float(c[j])
    return out, trs, ema_out


@pytest.mark.parametrize("p", [2, 3, 14])
def test_steps_match_the_reference(p):
    b = bars(4 * p + 10, p)
    (out, tr, ema), _ = trvi.indicator(b, [float(p)], [True, True])
    ref = reference(*b, p)
    assert out.tolist() == ref[0] and tr.tolist() == ref[1] and ema.tolist() == ref[2]


def test_lengths_periods_and_alignment():
    b = bars(30, 1)
    assert [len(o) for o in trvi.indicator(b, [14], [True, True])[0]] == [3, 29, 15]
    assert [len(o) for o in trvi.indicator([x[:28] for x in b], [14])[0]] == [1]
    with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
        trvi.indicator([x[:27] for x in b], [14])
    # 2.5: period 2 with a minimum of 5 bars; 2 and 2.4 agree.
    assert trvi.indicator(b, [2.5])[0][0].tolist() == trvi.indicator(b, [2])[0][0].tolist()
    with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
        trvi.indicator([x[:4] for x in b], [2.5])
    # Period 1: every EMA is its bar's true range, the first value divides by the fresh slot,
    # and ema holds bars 2 to n - 1, in every path.
    (out, tr, ema), state = trvi.indicator(b, [1], [True, True])
    assert out[0] == INF and ema.tolist() == tr[1:].tolist() and len(ema) == 28
    assert '"count":0' in state.__getstate__()["inner"]
    for outs in (trvi.simd_by_assets([b, b], [1], [True, True])[0],
                 trvi.simd_by_options(b, [[1], [3]], [True, True])[0][:1]):
        for o in outs:
            assert [x.tolist() for x in o] == [out.tolist(), tr.tolist(), ema.tolist()]


def test_multi_asset_true_range_of_an_inverted_bar():
    b = bars(12, 2)
    b[0][6], b[1][6], b[2][5] = 10.0, 12.0, 11.0  # high below low, previous close between
    (_, tr), _ = trvi.indicator(b, [2], [True])
    outs, _ = trvi.simd_by_assets([b, b], [2], [True])
    assert tr[5] == 1.0 and outs[0][1][5] == 0.0
    single_opts, _ = trvi.simd_by_options(b, [[2], [3]], [True])
    assert single_opts[0][1].tolist() == tr.tolist()


def test_module_texts_and_check_order():
    b = bars(30, 3)
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        trvi.indicator(b[:2], [14, 2])
    with pytest.raises(ValueError, match=r"^TRVI requires 3 input arrays, got 2$"):
        trvi.indicator(b[:2], [14])
    for p in (0.5, NAN):
        with pytest.raises(ValueError, match=r"^Calculation error: Invalid options provided$"):
            trvi.indicator([x[:1] for x in b], [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
            trvi.simd_by_assets([b, b], [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
            trvi.simd_by_options(b, [[p], [3]])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        trvi.simd_by_assets([b, [x[:0] for x in b]], [0.5])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidInputs$"):
        trvi.simd_by_assets([b, [b[0], b[1][:29], b[2]]], [0.5])
    with pytest.raises(ValueError, match=r"^Calculation error: Invalid inputs provided for the indicator calculation$"):
        trvi.indicator([b[0], b[1], b[2][:29]], [14])
    _, state = trvi.indicator(b, [3])
    assert state.get_info() == "TRVI State - internal state for True Range Volatility Indicator"
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([np.empty(0)] * 3)
    assert [trvi.min_data([x]) for x in (14, 2.5, 0.3, -3)] == [28, 5, 0, 0]
    for p in (INF, 2.0 ** 64):
        with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
            trvi.indicator(b, [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
            trvi.simd_by_options(b, [[p], [3]])


@pytest.mark.parametrize(
    "edit, message",
    [
        (lambda s: "{}", "missing field `state`"),
        (lambda s: s + " x", "trailing characters"),
        (lambda s: s.replace('"capacity":3', '"capacity":4'), "expected vals with 4 elements"),
        (lambda s: s.replace('"capacity":3', '"capacity":0'), "capacity"),
        (lambda s: s.replace('"prev_idx":', '"prev_idx":7,"x":'), "prev_idx"),
        (lambda s: s.replace('"multiplier":[0.5,0.5]', '"multiplier":[0.5]'), "invalid length 1"),
    ],
)
def test_refused_restores_keep_the_old_state(edit, message):
    _, state = trvi.indicator(bars(10, 4), [3])
    saved = state.__getstate__()["inner"]
    assert saved.endswith('"multiplier":[0.5,0.5]}') and '"count":3' in saved
    with pytest.raises(RuntimeError, match=r"^Deserialization error: .*" + message):
        state.__setstate__({"inner": edit(saved)})
    assert state.__getstate__() == {"inner": saved}
