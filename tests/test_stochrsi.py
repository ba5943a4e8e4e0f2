"""The stochastic RSI: worked cases, alignment against RSI, saved text,
refused restored states and the module's texts; the shared suite covers
the rest."""
import json

import numpy as np
import pytest

import kelvox as ke
from arrays import arr, bits

stochrsi = ke.indicators.stochrsi
rsi = ke.indicators.rsi


def walk(n, seed=3):
    rng = np.random.default_rng(seed)
    return 100.0 + np.cumsum(rng.normal(0.0, 1.0, n))


def test_alignment_and_values_against_the_rsi():
    x = walk(80)
    p = 5
    (s, r), state = stochrsi.indicator([x], [float(p)], [True])
    assert len(s) == 80 - 2 * p and len(r) == 80 - p - 1
    (rr,), _ = rsi.indicator([x], [float(p)])
    # The RSI output is the RSI module's, from input p + 1 on.
    assert bits(r) == bits(rr)
    # Each value: the newest RSI within the range of the last p RSI values.
    for k in range(len(s)):
        w = rr[k: p + k]  # RSI of inputs p + 1 + k .. 2p + k
        lo, hi = w.min(), w.max()
        want = 0.0 if hi - lo < 2.220446049250313e-16 else (w[-1] - lo) * 100.0 / (hi - lo)
        assert s[k] == pytest.approx(want, rel=1e-12, abs=1e-12)
    # A series of 2p + 1 values gives one value and p RSI values.
    outs, _ = stochrsi.indicator([x[:2 * p + 1]], [float(p)], [True])
    assert [len(o) for o in outs] == [1, p]


def test_period_one_and_constant_series():
    x = arr(1, 2, 3, 2, 2, 5)
    (s, r), _ = stochrsi.indicator([x], [1.9], [True])
    # Rises give 100, falls 0, an unchanged value 0 / 0; the window of one
    # value places each at 0, the NaN at NaN.
    assert bits(r) == bits([100.0, 0.0, float("nan"), 100.0])
    assert bits(s) == bits([0.0, 0.0, float("nan"), 0.0])
    (s,), _ = stochrsi.indicator([np.full(20, 3.0)], [4.0])
    assert np.isnan(s).all()
    # Period 1 warms up to a window of one value, both extremes at age 0.
    _, state = stochrsi.indicator([arr(1, 2, 4)], [1.0])
    doc = json.loads(state.__getstate__()["inner"])["state"]
    assert doc["min_state"] == {"min": 100.0, "trail": 0} and doc["max_state"] == {"max": 100.0, "trail": 0}


def test_saved_text_restores_and_refuses_broken_states():
    x = walk(40)
    _, state = stochrsi.indicator([x], [3.0])
    inner = state.__getstate__()["inner"]
    doc = json.loads(inner)
    assert list(doc) == ["period", "multipliers", "state"]
    assert list(doc["state"]) == ["buffer", "min_state", "max_state", "rsi_state"]
    assert list(doc["state"]["buffer"]) == ["vals", "index", "capacity", "count", "prev_idx"]
    assert len(doc["state"]["buffer"]["vals"]) == 6
    assert doc["multipliers"] == [2 / 3, 1 - 2 / 3]
    _, other = stochrsi.indicator([walk(40, 5)], [3.0])
    other.__setstate__({"inner": inner})
    y = walk(10, 9)
    assert bits(other.batch_indicator([y])[0]) == bits(state.batch_indicator([y])[0])
    bad = [
        ("period", 0),
        ("period", 4),
    ]
    for key, value in bad:
        d = json.loads(inner)
        d[key] = value
        with pytest.raises(RuntimeError, match=r"^Deserialization error: "):
            other.__setstate__({"inner": json.dumps(d)})
    for mutate in (
        lambda d: d["state"]["buffer"]["vals"].pop(),
        lambda d: d["state"]["buffer"].__setitem__("index", 3),
        lambda d: d["state"]["buffer"].__setitem__("count", 4),
        lambda d: d["state"]["min_state"].__setitem__("trail", 3),
        lambda d: d["state"]["max_state"].__setitem__("trail", 7),
        lambda d: d["state"]["rsi_state"].__setitem__("up_sum", -1.0),
    ):
        d = json.loads(inner)
        mutate(d)
        with pytest.raises(RuntimeError, match=r"^Deserialization error: "):
            other.__setstate__({"inner": json.dumps(d)})


def test_texts_and_check_order():
    x = walk(40)
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        stochrsi.indicator([x, x], [14.0, 1.0])
    with pytest.raises(ValueError, match=r"^STOCHRSI requires 1 input arrays, got 0$"):
        stochrsi.indicator([], [14.0])
    with pytest.raises(ValueError, match=r"^Calculation error: Invalid options provided$"):
        stochrsi.indicator([x], [0.0])
    with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
        stochrsi.indicator([x[:28]], [14.0])
    assert stochrsi.min_data([14.0]) == 29
    assert stochrsi.min_data([0.5]) == 1
    assert stochrsi.min_data([2.0**64]) == 2**65 - 1
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        stochrsi.min_data([])
    _, state = stochrsi.indicator([x], [14.0])
    assert state.get_info() == "STOCHRSI State - internal state for Stochastic RSI"
    assert type(state).__doc__ == "STOCHRSI State wrapper for Python"
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([x[:0]])
    # The lane paths test every length before the period.
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        stochrsi.simd_by_assets([[x], [x[:10]]], [14.0])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        stochrsi.simd_by_options([x], [[0.5], [30.0]])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        stochrsi.simd_by_assets([[x], [x]], [float("nan")])
