"""The stochastic oscillator's own cases: the warm-up and the step against a
plain reference of their operation order, the saved text, the module's
messages and quirks; the shared suite covers splits, restores, lanes against
single runs and the common errors."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr, bits

stoch = kelvox.indicators.stoch
NAN = float("nan")
FLOOR = 2.220446049250313e-16


def bars(n, seed, coarse=False):
    rng = np.random.default_rng(seed)
    close = 100 + np.cumsum(rng.normal(size=n))
    high = close + rng.uniform(0, 1, n)
    low = close - rng.uniform(0, 1, n)
    if coarse:  # extremes tie and leave their windows often
        high, low, close = np.round(high) + 1, np.round(low) - 1, np.round(close)
    return [high, low, close]


def reference(h, l, c, K, KS, D):
    """%K and %D operation by operation: the warm-up from bar K + 1 with its
    (sum + raw) - old order, then the steady sum + (raw - old)."""
    S = K + KS + D

    def raw(t):
        mn, mx = min(l[t - K + 1:t + 1]), max(h[t - K + 1:t + 1])
        rng = mx - mn
        rng = FLOOR if (math.isnan(rng) or FLOOR > rng) else rng
        return ((c[t] - mn) * 100.0) / rng

    m_k, m_d = 1.0 / KS, 1.0 / D
    ring_k, ring_d, k_sum, d_sum, ks = [], [], 0.0, 0.0, []
    for t in range(K + 1, S):
        r = raw(t)
        k_sum = k_sum + r
        if len(ring_k) == KS:
            k_sum = k_sum - ring_k.pop(0)
        ring_k.append(r)
        if len(ring_k) == KS:
            pk = m_k * k_sum
            ks.append(pk)
            ring_d.append(pk)
            d_sum = d_sum + pk
    ds = []
    for t in range(S, len(h)):
        r = raw(t)
        k_sum = k_sum + (r - ring_k.pop(0))
        ring_k.append(r)
        pk = m_k * k_sum
        d_sum = d_sum + (pk - ring_d.pop(0))
        ring_d.append(pk)
        ks.append(pk)
        ds.append(m_d * d_sum)
    return ks, ds


@pytest.mark.parametrize("periods", [(14, 3, 3), (1, 1, 1), (4, 2, 5), (5, 1, 2), (29, 3, 3), (30, 4, 2)])
def test_lines_follow_the_operation_order(periods):
    h, l, c = bars(90, sum(periods), coarse=periods[0] % 2 == 0)
    (k, d), _ = stoch.indicator([h, l, c], [float(p) for p in periods])
    want_k, want_d = reference(list(h), list(l), list(c), *periods)
    assert bits(k) == bits(want_k) and bits(d) == bits(want_d)


def test_lengths_first_bars_and_continuation():
    h, l, c = bars(100, 3)
    (k, d), state = stoch.indicator([x[:21] for x in (h, l, c)], [14.0, 3.0, 3.0])
    assert (len(k), len(d)) == (4, 1)
    # Bars 0 and 1 reach no output.
    h2, l2 = h.copy(), l.copy()
    h2[:2], l2[:2] = 1e6, -1e6
    (k2, d2), _ = stoch.indicator([h2[:21], l2[:21], c[:21]], [14.0, 3.0, 3.0])
    assert bits(k2) == bits(k) and bits(d2) == bits(d)
    # 60 bars continued by 40 equal one run over 100.
    (k60, d60), st = stoch.indicator([x[:60] for x in (h, l, c)], [14.0, 3.0, 3.0])
    k40, d40 = st.batch_indicator([x[60:] for x in (h, l, c)], [False, False])
    (kk, dd), whole_state = stoch.indicator([h, l, c], [14.0, 3.0, 3.0])
    assert bits(np.r_[k60, k40]) == bits(kk) and bits(np.r_[d60, d40]) == bits(dd)
    assert st.__getstate__() == whole_state.__getstate__()
    # Fractional periods truncate, minimum length included.
    (kf, df), _ = stoch.indicator([h, l, c], [14.7, 3.2, 3.9])
    assert bits(kf) == bits(kk) and bits(df) == bits(dd)
    assert stoch.min_data([14.9, 3.9, 3.9]) == 21 and stoch.min_data([14, 3, 3]) == 21
    assert stoch.min_data([0.5, -1.0, NAN]) == 1


def test_flat_window_and_worked_example():
    (k, d), _ = stoch.indicator([np.full(4, 5.0), np.full(4, 5.0), np.full(4, 5.0)], [1.0, 1.0, 1.0])
    assert bits(k) == bits([0.0, 0.0]) and bits(d) == bits([0.0])
    h, l, c = arr(3, 5, 4, 6, 7), arr(1, 2, 2, 3, 5), arr(2, 4, 3, 5, 6)
    (k, d), state = stoch.indicator([h, l, c], [2.0, 1.0, 1.0])
    # Bar 3: window bars 2..3, range 4 .. 2; bar 4: bars 3..4, 7 .. 3.
    assert bits(k) == bits([75.0, 75.0]) and bits(d) == bits([75.0])
    assert state.__getstate__() == {"inner": (
        '{"state":{"prev_k":{"vals":[75.0],"index":0,"capacity":1,"count":1,"prev_idx":0},'
        '"prev_d":{"vals":[75.0],"index":0,"capacity":1,"count":1,"prev_idx":0},'
        '"min_state":{"min":3.0,"trail":1},"max_state":{"max":7.0,"trail":0},"k_sum":75.0,"d_sum":75.0},'
        '"high":[6.0,7.0],"low":[3.0,5.0],"multipliers":[1.0,1.0],"k_period":2}')}


@pytest.mark.parametrize("args, exc, message", [
    (([arr(1, 2)] * 2, [14.0, 3.0, 3.0]), ValueError, "STOCH requires 3 input arrays, got 2"),
    (([arr(1, 2)] * 3, [14.0, 3.0, 3.0, 1.0]), ValueError, "Expected 3 options, got 4"),
    (([arr(1, 2)] * 3, [14.0, 0.0, 3.0]), ValueError, "All periods must be >= 1"),
    (([arr(1, 2)] * 3, [14.0, 3.0, NAN]), ValueError, "All periods must be >= 1"),
    (([np.arange(20.0)] * 3, [14.0, 3.0, 3.0]), RuntimeError, "STOCH calculation error: Not enough data input parameter"),
    (([np.arange(21.0)] * 2 + [np.arange(20.0)], [14.0, 3.0, 3.0]), RuntimeError,
     "STOCH calculation error: Invalid inputs provided for the indicator calculation"),
    (([arr(1, 2)] * 3, [2.0 ** 64, 3.0, 3.0]), RuntimeError, "STOCH calculation error: Not enough data input parameter"),
    (([arr(1, 2)] * 3, [math.inf, 3.0, 3.0]), RuntimeError, "STOCH calculation error: Not enough data input parameter"),
])
def test_indicator_messages(args, exc, message):
    with pytest.raises(exc) as e:
        stoch.indicator(*args)
    assert type(e.value) is exc and str(e.value) == message


def test_lane_paths_check_lengths_then_periods():
    x = bars(40, 1)
    for call, message in [
        (lambda: stoch.simd_by_assets([x, [a[:15] for a in x]], [14.0, 0.0, 3.0]), "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: stoch.simd_by_assets([x, x], [14.0, 0.0, 3.0]), "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: stoch.simd_by_options([a[:20] for a in x], [[14, 3, 3], [NAN, 3, 3]]), "SIMD by options calculation failed: NotEnoughData"),
        (lambda: stoch.simd_by_options(x, [[14, 3, 3], [5, NAN, 3]]), "SIMD by options calculation failed: InvalidOptions"),
    ]:
        with pytest.raises(RuntimeError) as e:
            call()
        assert str(e.value) == message
    outs, states = stoch.simd_by_options(x, [[14, 3, 3], [5, 2, 1], [1, 1, 1], [14, 3, 3]])
    assert [(len(k), len(d)) for k, d in outs] == [(23, 20), (33, 32), (38, 37), (23, 20)]
    assert [repr(s) for s in states] == ["StochState(internal)"] * 4


def test_saved_states():
    _, state = stoch.indicator(bars(30, 2), [5.0, 3.0, 3.0])
    saved = state.__getstate__()
    inner = json.loads(saved["inner"])
    for bad in ([arr()] * 3, [arr(1.0), arr(1.0), arr()]):
        with pytest.raises(RuntimeError, match=r"^Calculation error: "):
            state.batch_indicator(bad)
    assert state.__getstate__() == saved

    def text(**change):
        d = json.loads(saved["inner"])
        for key, value in change.items():
            target = d["state"] if key in d["state"] else d
            target[key] = value
        return json.dumps(d, separators=(",", ":"))

    ring = inner["state"]["prev_k"]
    for t, message in [
        ('{"high":[],"low":[]}', "missing field `state`"),
        ('[]', "invalid length 0, expected struct IndicatorState with 5 elements"),
        ('{"state":[1,2,3,4,5]}', "invalid type: integer `1`, expected a Buffer struct"),
        (text(multipliers=[1.0]), "invalid length 1, expected a tuple of size 2"),
        (text(k_period=-1), "invalid value: integer `-1`, expected usize"),
        # What a continuation could not use.
        (text(high=[1.0, 2.0]), "invalid length 2, expected high with 5 elements"),
        (text(k_period=0), "invalid value: integer `0`, expected period >= 1"),
        (text(prev_k=dict(ring, count=2)), "invalid value: integer `2`, expected count equal to capacity 3"),
        (text(prev_k=dict(ring, vals=[1.0])), "invalid length"),
        (text(prev_k=dict(ring, index=7)), "invalid value: integer `7`"),
        (text(min_state={"min": 1.0, "trail": 5}), "invalid value: integer `5`, expected trail below 5"),
    ]:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": t})
        assert str(e.value).startswith("Deserialization error: " + message), str(e.value)
        assert state.__getstate__() == saved
    _, other = stoch.indicator(bars(30, 5), [5.0, 3.0, 3.0])
    other.__setstate__(saved)
    more = bars(7, 9)
    assert [bits(a) for a in other.batch_indicator(more)] == [bits(a) for a in state.batch_indicator(more)]


def test_module_face():
    assert stoch.info() == {
        "name": "stoch", "full_name": "Stochastic Oscillator", "indicator_type": "Momentum",
        "inputs": ["high", "low", "close"], "options": ["k_period", "k_slow", "d_period"],
        "outputs": ["stoch_k", "stoch_d"], "optional_outputs": [],
        "display_groups": [{"id": "stoch", "label": "STOCH", "display_type": "Indicator",
                            "outputs": ["stoch_k", "stoch_d"], "offset": None}],
    }
    assert stoch.__all__ == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "StochState"]
    _, state = stoch.indicator(bars(30, 2), [5.0, 3.0, 3.0])
    assert state.get_info() == "STOCH State - internal state for Stochastic Oscillator"
    assert stoch.StochState.__doc__ == "STOCH State wrapper for Python"
    assert stoch.StochState.batch_indicator.__doc__.endswith(
        "Continue calculation with new data\n\nArgs:\n    inputs: Array of input arrays (for STOCH: [high, low, close]"
        " arrays)\n\nReturns:\n    List of output arrays (for STOCH: [%K, %D])")
    assert stoch.info.__doc__.endswith("Get STOCH info") and stoch.min_data.__doc__.endswith("Get minimum data required")
    assert "Calculate Stochastic Oscillator for multiple assets using SIMD operations" in stoch.simd_by_assets.__doc__
    assert not stoch.simd_by_options.__doc__
