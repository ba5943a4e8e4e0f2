"""SuperTrend: the line against a plain reference, the seed's start, saved
texts, module texts and the mends; the shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr, bits

st = kelvox.indicators.supertrend
atr = kelvox.indicators.atr

NAN = math.nan
INF = math.inf


def reference(h, lo, c, atr_values, p, step):
    """The bands and the line from the ATR values of the atr module (its mean
    form and Wilder update are this indicator's)."""
    h, lo, c = h.tolist(), lo.tolist(), c.tolist()

    def settle(state, close, upper, lower):
        line, ub, lb, up = state
        if close > line:
            up = True
        elif close < line:
            up = False
        lb2 = lower if (lower > lb or lb != lb) else lb
        ub2 = upper if (upper < ub or ub != ub) else ub
        return (lb2, upper, lb2, True) if up else (ub2, ub2, lower, False)

    hl2 = (h[p - 1] + lo[p - 1]) * 0.5
    seed_atr = atr_values[0]
    state = settle((0.0, 0.0, 0.0, False), c[p - 1], hl2 + step * seed_atr, hl2 - step * seed_atr)
    out = []
    for i in range(p, len(h)):
        a = atr_values[i - p + 1]
        hl2 = (h[i] + lo[i]) * 0.5
        state = settle(state, c[i], hl2 + step * a, hl2 - step * a)
        out.append(state[0])
    return out, state


@pytest.mark.parametrize("p, step", [(1, 2.0), (3, 1.5), (10, 3.0)])
def test_line_against_the_reference(p, step):
    rng = np.random.default_rng(p)
    c = 100 + np.cumsum(rng.normal(size=300))
    h, lo = c + rng.uniform(0.1, 2, 300), c - rng.uniform(0.1, 2, 300)
    (line, a, t, med), s = st.indicator([h, lo, c], [p, step], [True, True, True])
    # The seed ATR (bar p - 1) is the mean form's: atr over bars 0 .. p - 1
    # continued is what atr's module gives from bar p on.
    (atr_out, tr_out), _ = atr.indicator([h, lo, c], [p], [True])
    assert bits(a) == bits(atr_out) and bits(t) == bits(tr_out)
    assert bits(med) == bits((h + lo) * 0.5)
    # The seed: the mean true range of bars 0 .. p - 1, summed left to right.
    total = float(h[0] - lo[0])
    for x in t[:p - 1]:
        total += x
    want, state = reference(h, lo, c, [total / p] + list(a), p, step)
    m = (p - 1) / p
    saved = json.loads(s.__getstate__()["inner"])
    assert saved["multipliers"] == [m, 1.0 - m] and saved["step"] == step
    assert bits(line) == bits(want)
    assert (saved["state"]["prev_st"], saved["state"]["prev_ub"], saved["state"]["prev_lb"],
            saved["state"]["trend"]) == state


def test_seed_start():
    # Closes above zero start up with the lower band floored at 0.
    (line,), s = st.indicator([arr(2, 2, 2), arr(1, 1, 1), arr(1.5, 1.5, 1.5)], [2.0, 10.0])
    state = json.loads(s.__getstate__()["inner"])["state"]
    assert line.tolist() == [0.0] and state["trend"] is True
    # A close at or below zero starts down with the upper band capped at 0.
    (line,), s = st.indicator([arr(2, 2, 2), arr(1, 1, 1), arr(0.0, -1.0, 5.0)], [2.0, 0.1])
    assert json.loads(s.__getstate__()["inner"])["state"]["trend"] is True  # bar 2's close crossed up
    (line,), s = st.indicator([arr(2, 2, 2), arr(1, 1, 1), arr(0.0, -1.0, -5.0)], [2.0, 0.1])
    saved = json.loads(s.__getstate__()["inner"])["state"]
    assert saved["trend"] is False and line.tolist() == [0.0]


def test_texts_and_mends():
    h, lo, c = arr(10, 11, 12, 13), arr(9, 10, 11, 12), arr(9.5, 10.5, 11.5, 12.5)
    for bad in ([0.5, 3.0], [NAN, 3.0], [2.0, 0.0], [2.0, NAN], [2.0, -1.0]):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
            st.indicator([h, lo, c], bad)
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
            st.simd_by_assets([[h, lo, c]] * 2, bad)
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
            st.simd_by_options([h, lo, c], [[2.0, 3.0], bad])
    for p in (INF, 2.0 ** 64, 1e300):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
            st.indicator([h, lo, c], [p, 3.0])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        st.indicator([h, lo, c], [4.0, 3.0])
    assert [len(o) for o in st.indicator([h, lo, c], [3.0, 3.0], [True, True, True])[0]] == [1, 1, 3, 4]
    assert st.min_data([14.0]) == 15 and st.min_data([14.9, 3.0]) == 15 and st.min_data([NAN]) == 1
    assert st.min_data([INF]) == 2 ** 64
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        st.min_data([])
    s = st.indicator([h, lo, c], [3.0, 3.0])[1]
    assert type(s).__name__ == "SupertrendState" and type(s).__doc__ is None
    assert st.info()["full_name"] == "Super Trend"
    assert st.info()["display_groups"][0] == {"id": "supertrend", "label": "Super Trend", "display_type": "Overlay",
                                              "outputs": ["supertrend", "medprice"], "offset": None}
    text = s.__getstate__()["inner"]
    assert text.startswith('{"state":{"atr_state":{"atr":') and '"trend":true},"multipliers":[' in text
    assert text.endswith('0.33333333333333337],"step":3.0}')


def test_lanes_take_their_own_true_range():
    # A bar with its high below its low: the lanes take max(high, pc) -
    # min(low, pc) after the seed, the single series the largest distance.
    rng = np.random.default_rng(9)
    c = 100 + np.cumsum(rng.normal(size=60))
    h, lo = c + 1.0, c - 1.0
    h2 = h.copy()
    h2[30] = lo[30] - 4.0
    (_, single_tr), _ = st.indicator([h2, lo, c], [5.0, 2.0], [False, True])
    outs, _ = st.simd_by_assets([[h2, lo, c], [h, lo, c]], [5.0, 2.0], [False, True])
    lane_tr = outs[0][1]
    assert bits(lane_tr[:29]) == bits(single_tr[:29])
    assert lane_tr[29] == max(h2[30], c[29]) - min(lo[30], c[29])
    assert single_tr[29] == max(abs(h2[30] - c[29]), h2[30] - lo[30], abs(lo[30] - c[29]))
    assert lane_tr[29] != single_tr[29]
