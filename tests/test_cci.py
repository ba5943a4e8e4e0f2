"""CCI: the steps against a reference of the same operations (both orders
of the deviation sum), lengths and alignment, the multi-asset floor, period
1, texts of the module, refused restores and huge or NaN periods; the shared
suite covers the rest."""
import numpy as np
import pytest

import kelvox
from arrays import arr

cci = kelvox.indicators.cci
NAN = float("nan")
INF = float("inf")
EPS = 2.220446049250313e-16


def bars(n, seed):
    rng = np.random.default_rng(seed)
    close = 100 * np.exp(np.cumsum(rng.normal(0, 0.01, n)))
    spread = rng.uniform(0.001, 0.01, n) * close
    return [close + spread, close - spread, close]


def reference(h, l, c, p):
    """The single-series operations in order: ring, running sum, deviation sum in slot order."""
    m = 1.0 / p
    tp = [((float(a) + float(b)) + float(x)) * 0.3333333333333333 for a, b, x in zip(h, l, c)]
    ring, index, total = [0.0] * p, 0, 0.0
    sums = 1 if p - 1 < 50 else 8
    out = []
    for i, t in enumerate(tp):
        old = ring[index]
        ring[index] = t
        total = total + t if i < p else total + (t - old)
        index = (index + 1) % p
        if i < 2 * p - 2:
            continue
        mean = m * total
        terms = [abs(v - mean) for v in ring]
        if sums == 8:
            q = len(terms) - len(terms) % 8
            s = [0.0] * 8
            for k in range(q):
                s[k % 8] += terms[k]
            dev = s[0] + s[1]
            for k in range(2, 8):
                dev += s[k]
            for k in range(q, len(terms)):
                dev += terms[k]
        else:
            dev = 0.0
            for x in terms:
                dev += x
        md = m * dev
        out.append(0.0 if md == 0.0 else (t - mean) / (md * 0.015))
    return out


@pytest.mark.parametrize("p", [2, 14, 50, 51, 60])
def test_steps_match_the_reference_in_both_summation_orders(p):
    b = bars(3 * p + 20, p)
    assert cci.indicator(b, [float(p)])[0][0].tolist() == reference(*b, p)


def test_lengths_alignment_and_selection():
    b = bars(40, 1)
    outs, state = cci.indicator(b, [7.9], [True, True, True])
    assert [len(o) for o in outs] == [40 - 12, 33, 33, 40]
    inner = state.__getstate__()["inner"]
    assert inner.endswith(',"multiplier":%r,"period":7}' % (1.0 / 7))
    tp = ((b[0] + b[1]) + b[2]) * 0.3333333333333333
    assert outs[3].tolist() == tp.tolist()
    # sma value j is the mean of the 7 typical prices ending at input 7 + j, from the warm-up or the steps.
    np.testing.assert_allclose(outs[1], [tp[j + 1:j + 8].mean() for j in range(33)], rtol=1e-12)
    assert [len(o) for o in cci.indicator([x[:27] for x in b], [14])[0]] == [1]
    with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
        cci.indicator([x[:26] for x in b], [14])
    assert [len(o) for o in cci.indicator(b, [14], [True, False, True])[0]] == [14, 26, 40]


def test_flat_prices_and_the_multi_asset_floor():
    f = np.full(12, 3.0)
    (c, md), _ = cci.indicator([f, f, f], [4], [False, True])
    assert c.tolist() == [0.0] * 6 and md.tolist() == [0.0] * 8
    outs, _ = cci.simd_by_assets([[f, f, f], [f, f, f]], [4], [False, True])
    for c, md in outs:
        assert c.tolist() == [0.0] * 6 and md.tolist() == [0.0, 0.0] + [EPS] * 6
    outs, _ = cci.simd_by_options([f, f, f], [[4], [2]], [False, True])
    assert outs[0][0].tolist() == [0.0] * 6 and outs[0][1].tolist() == [0.0] * 8


def test_period_one_keeps_the_last_means():
    b = bars(10, 2)
    (c, sma, md, tp), _ = cci.indicator(b, [1], [True, True, True])
    assert (len(c), len(sma), len(md), len(tp)) == (10, 9, 9, 10)
    assert sma.tolist() == tp[1:].tolist() and md.tolist() == [0.0] * 9 and c.tolist() == [0.0] * 10


def test_module_texts_and_check_order():
    b = bars(30, 3)
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        cci.indicator(b[:2], [14, 3])
    with pytest.raises(ValueError, match=r"^CCI requires 3 input arrays, got 2$"):
        cci.indicator(b[:2], [14])
    for p in (0.5, 0.0, -3.0, NAN):
        with pytest.raises(ValueError, match=r"^Calculation error: Invalid options provided$"):
            cci.indicator([x[:3] for x in b], [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
            cci.simd_by_assets([b, [x[:3] for x in b]], [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
            cci.simd_by_options([x[:3] for x in b], [[p], [2]])
    with pytest.raises(ValueError, match=r"^Calculation error: Invalid inputs provided for the indicator calculation$"):
        cci.indicator([b[0], b[1][:29], b[2]], [5])
    with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
        cci.indicator([b[0], b[1][:29], b[2]], [16])
    _, state = cci.indicator(b, [5])
    assert state.get_info() == "CCI State - internal state for Commodity Channel Index"
    assert type(state).__doc__ == "CCI State wrapper for Python"
    assert [g["id"] for g in cci.info()["display_groups"]] == ["cci", "sma_typprice", "md"]


def test_huge_periods_and_min_data():
    b = bars(30, 4)
    for p in (INF, 2.0 ** 63, 2.0 ** 64, 1e300):
        with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
            cci.indicator(b, [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
            cci.simd_by_assets([b, b], [p])
    assert [cci.min_data([x]) for x in (14, 14.9, 1)] == [27, 27, 1]
    assert cci.min_data([0]) == 2 ** 64 - 1 and cci.min_data([NAN]) == 2 ** 64 - 1
    for opts, got in (([], 0), ([14, 3], 2)):
        with pytest.raises(ValueError, match=rf"^Expected 1 options, got {got}$"):
            cci.min_data(opts)


@pytest.mark.parametrize(
    "edit, message",
    [
        (lambda s: "{}", "missing field `state`"),
        (lambda s: s + " x", "trailing characters"),
        (lambda s: s.replace('"capacity":5', '"capacity":6'), "expected vals with 6 elements"),
        (lambda s: s.replace('"capacity":5', '"capacity":0'), "capacity"),
        (lambda s: s.replace('"period":5', '"period":6'), "expected period equal to capacity 5"),
        (lambda s: s.replace('"index":', '"index":9,"x":'), "index"),
        (lambda s: s.replace('"multiplier":0.2', '"multiplier":0.25'), "expected multiplier equal to 0.2"),
    ],
)
def test_refused_restores_keep_the_old_state(edit, message):
    _, state = cci.indicator(bars(30, 5), [5])
    saved = state.__getstate__()["inner"]
    with pytest.raises(RuntimeError, match=r"^Deserialization error: .*" + message):
        state.__setstate__({"inner": edit(saved)})
    assert state.__getstate__() == {"inner": saved}
    # The array forms of both records are read too.
    _, other = cci.indicator(bars(30, 6), [3])
    body = saved[len('{"state":'):saved.index(',"multiplier"')]
    buffer = body[len('{"buffer":'):body.index(',"sum"')]
    total = body[body.index('"sum":') + 6:-1]
    other.__setstate__({"inner": "[[%s,%s],%r,5]" % (buffer, total, 1.0 / 5)})
    assert other.__getstate__() == {"inner": saved}
