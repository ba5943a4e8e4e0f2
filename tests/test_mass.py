"""Mass index: the warm-up and the steps against a reference of the same
operations, the flat-range quirk, texts of the module, refused restores and
huge or NaN periods; the shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox

mass = kelvox.indicators.mass
NAN = float("nan")
INF = float("inf")
EPS = 2.220446049250313e-16


def fma(a, b, c):
    # Exact product and sum rounded once, through integers scaled by a power of two.
    from fractions import Fraction
    return float(Fraction(a) * Fraction(b) + Fraction(c))


def reference(h, l, p):
    ema, sig, ring, out = float(h[0] - l[0]), 0.0, [], []
    total = 0.0
    for i in range(1, len(h)):
        warm = len(ring) < p
        r = float(h[i] - l[i])
        if not warm:
            r = r if r > EPS else EPS
        ema = fma(ema, 0.8, 0.2 * r)
        if i == 8:
            sig = ema
        if i >= 8:
            sig = fma(sig, 0.8, 0.2 * ema)
        if i < 16:
            continue
        q = ema / sig if sig != 0 or ema != 0 else NAN
        q = 0.0 if math.isnan(q) or q < 0 else q
        if warm:
            ring.append(q)
            total = total + q
            if len(ring) == p:
                out.append(total)
        else:
            old = ring.pop(0)
            ring.append(q)
            total = total + (q - old)
            out.append(total)
    return out


@pytest.mark.parametrize("p", [1, 3, 9])
def test_matches_the_reference(p):
    rng = np.random.default_rng(p)
    c = 100 + np.cumsum(rng.normal(0, 1, 60))
    h, l = c + rng.uniform(0.1, 2, 60), c - rng.uniform(0.1, 2, 60)
    h[30] = l[30]  # a flat bar after the warm-up takes the floor
    assert mass.indicator([h, l], [float(p)])[0][0].tolist() == reference(h, l, p)


def test_flat_ranges_and_lengths():
    f = np.full(40, 5.0)
    for p in (1, 7):
        (out,), _ = mass.indicator([f, f], [p])
        assert len(out) == 40 - p - 15 and out[0] == 0.0 and out[1] == 4.999999999999999
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        mass.indicator([f[:16], f[:16]], [1])
    assert len(mass.indicator([f[:17], f[:17]], [1])[0][0]) == 1
    b = [f + 1, f]
    assert mass.indicator(b, [2.9])[0][0].tolist() == mass.indicator(b, [2])[0][0].tolist()


def test_texts_check_order_and_periods():
    f = np.full(40, 5.0)
    with pytest.raises(ValueError, match=r"^Expected 2 inputs, got 1$"):
        mass.indicator([f], [14, 1])
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        mass.indicator([f, f], [14, 1])
    for p in (0.0, 0.5, -3.0, NAN):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
            mass.indicator([f[:3], f[:3]], [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
            mass.simd_by_assets([[f, f], [f, f]], [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
            mass.simd_by_options([f, f], [[p], [3]])
    # The multi-lane paths test the series first.
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        mass.simd_by_assets([[f, f], [f[:3], f[:3]]], [0.5])
    for p in (INF, 2.0 ** 64):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
            mass.indicator([f, f], [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
            mass.simd_by_options([f, f], [[p], [3]])
    assert [mass.min_data([x]) for x in (14, -5, 14.9, NAN)] == [30, 16, 30, 16]
    assert mass.min_data([INF]) == 2 ** 64 + 15
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        mass.min_data([])
    assert mass.info()["indicator_type"] == "Trend"


@pytest.mark.parametrize(
    "edit, message",
    [
        (lambda s: "{}", "missing field `state`"),
        (lambda s: s + " x", "trailing characters"),
        (lambda s: s.replace('"capacity":3', '"capacity":4'), "expected vals with 4 elements"),
        (lambda s: s.replace('"count":3', '"count":2'), "count"),
        (lambda s: s.replace('"multipliers":[0.2,0.8]', '"multipliers":[0.2]'), "invalid length 1"),
    ],
)
def test_refused_restores_keep_the_old_state(edit, message):
    f = np.full(30, 5.0)
    _, state = mass.indicator([f + 1, f], [3])
    saved = state.__getstate__()["inner"]
    with pytest.raises(RuntimeError, match=r"^Deserialization failed: .*" + message):
        state.__setstate__({"inner": edit(saved)})
    assert state.__getstate__() == {"inner": saved}
