"""The chandelier exit: the worked example, the stops against rolling extremes
and ATR's module, saved texts, the first-wording texts and the mends; the
shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr, bits

ce = kelvox.indicators.chandelierexit
atr = kelvox.indicators.atr

NAN = math.nan
INF = math.inf


def test_worked_example():
    outs, s = ce.indicator([arr(10, 11, 12), arr(9, 10, 11), arr(9.5, 10.5, 11.5)], [2.0, 3.0],
                           [True, True, True, True])
    assert [o.tolist() for o in outs] == [[7.875], [14.125], [1.375], [1.5, 1.5], [9.0, 10.0], [11.0, 12.0]]
    assert s.__getstate__() == {"inner": '{"high":[11.0,12.0],"low":[10.0,11.0],"state":{"min_state":{"min":10.0,'
                                         '"trail":1},"max_state":{"max":12.0,"trail":0},"atr_state":{"atr":1.375,'
                                         '"prev_close":11.5}},"periods":[2,1],"multipliers":[3.0,[0.5,0.5]]}'}
    _, s3 = ce.indicator([arr(1, 2, 3, 4), arr(0, 1, 2, 3), arr(1, 2, 3, 4)], [3.0, 2.5])
    text = s3.__getstate__()["inner"]
    assert '"periods":[3,2],"multipliers":[2.5,[0.6666666666666666,0.33333333333333337]]' in text


@pytest.mark.parametrize("p", [1, 4, 15, 40])
def test_stops_against_rolling_extremes(p):
    rng = np.random.default_rng(p)
    c = 100 + np.cumsum(rng.normal(size=400))
    h, lo = c + rng.uniform(0.1, 2, 400), c - rng.uniform(0.1, 2, 400)
    (lng, sht, a, t, mn, mx), s = ce.indicator([h, lo, c], [p, 0.5], [True, True, True, True])
    (a2, t2), _ = atr.indicator([h, lo, c], [p], [True])
    assert bits(a) == bits(a2) and bits(t) == bits(t2)
    want_max = [h[k:k + p].max() for k in range(400 - p + 1)]
    want_min = [lo[k:k + p].min() for k in range(400 - p + 1)]
    assert bits(mx) == bits(want_max) and bits(mn) == bits(want_min)
    # step 0.5 makes atr * step exact, so the fused stop is the plain one.
    assert bits(lng) == bits(np.array(want_max[1:]) - a * 0.5)
    assert bits(sht) == bits(np.array(want_min[1:]) + a * 0.5)
    # Continued bar by bar from a prefix: the same values and state.
    (l2, s2, a3, t3, mn3, mx3), st = ce.indicator([x[:p + 1] for x in (h, lo, c)], [p, 0.5], [True, True, True, True])
    more = [st.batch_indicator([h[k:k + 1], lo[k:k + 1], c[k:k + 1]], [True, True, True, True])
            for k in range(p + 1, 400)]
    assert bits(np.concatenate([l2] + [m[0] for m in more])) == bits(lng)
    assert bits(np.concatenate([mx3] + [m[5] for m in more])) == bits(mx)
    assert st.__getstate__() == s.__getstate__()


def test_texts_and_mends():
    h, lo, c = arr(10, 11, 12, 13), arr(9, 10, 11, 12), arr(9.5, 10.5, 11.5, 12.5)
    with pytest.raises(ValueError, match=r"^ChandelierExit requires 3 input arrays, got 2$"):
        ce.indicator([h, lo], [2.0, 3.0])
    with pytest.raises(ValueError, match=r"^Invalid options: period >= 1, multiplier > 0$"):
        ce.indicator([h, lo, c], [2.0, 0.0])
    # A NaN passes the wrapper's test and is refused by the computation, on
    # every path.
    for bad in ([NAN, 3.0], [2.0, NAN]):
        with pytest.raises(RuntimeError, match=r"^ChandelierExit calculation error: Invalid options provided$"):
            ce.indicator([h, lo, c], bad)
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
            ce.simd_by_assets([[h, lo, c]] * 2, bad)
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
            ce.simd_by_options([h, lo, c], [[2.0, 3.0], bad])
    for p in (INF, 2.0 ** 64, 1e300):
        with pytest.raises(RuntimeError, match=r"^ChandelierExit calculation error: Not enough data input parameter$"):
            ce.indicator([h, lo, c], [p, 3.0])
    assert ce.min_data([22.0, 3.0]) == 23 and ce.min_data([INF, 1.0]) == 2 ** 64
    with pytest.raises(ValueError, match=r"^Expected 2 options, got 1$"):
        ce.min_data([22.0])
    _, s = ce.indicator([h, lo, c], [2.0, 3.0])
    assert repr(s) == "ChandelierExitState(internal)"
    assert s.get_info() == "Chandelier Exit State - internal state for Chandelier Exit"
    assert type(s).__doc__ == "Chandelier Exit State wrapper for Python"
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        s.batch_indicator([h[:0], lo[:0], c[:0]])
    assert "chandelierexit" not in kelvox.list_indicators()
    assert [g["id"] for g in ce.info()["display_groups"]] == ["long_short", "atr_tr", "min_max"]


@pytest.mark.parametrize("change, message", [
    ({"high": [1.0]}, "invalid length 1, expected high with 2 elements"),
    ({"low": [1.0, 2.0, 3.0]}, "invalid length 3, expected low with 2 elements"),
    ({"periods": [2, 5]}, "periods[1]"),
    ({"periods": [0, 0]}, "periods"),
    ({"multipliers": [0.0, [0.5, 0.5]]}, "invalid value: floating point `0.0`, expected multipliers[0] > 0.0"),
    ({"multipliers": [3.0, [0.75, 0.25]]},
     "invalid value: floating point `0.75`, expected multipliers[1][0] equal to 0.5"),
])
def test_restored_states_are_checked(change, message):
    _, s = ce.indicator([arr(10, 11, 12), arr(9, 10, 11), arr(9.5, 10.5, 11.5)], [2.0, 3.0])
    before = s.__getstate__()
    saved = json.loads(before["inner"])
    saved.update(change)
    with pytest.raises(RuntimeError, match=r"^Deserialization error: .*" + message.replace("[", r"\[")):
        s.__setstate__({"inner": json.dumps(saved)})
    assert s.__getstate__() == before
    saved = json.loads(before["inner"])
    saved["state"]["min_state"]["trail"] = 2
    with pytest.raises(RuntimeError, match=r"^Deserialization error: .*trail"):
        s.__setstate__({"inner": json.dumps(saved)})


def test_lanes_take_their_own_true_range():
    # A bar with its high below its low: the lanes take max(high, pc) -
    # min(low, pc) after the seed, the single series the largest distance.
    rng = np.random.default_rng(9)
    c = 100 + np.cumsum(rng.normal(size=60))
    h, lo = c + 1.0, c - 1.0
    h2 = h.copy()
    h2[30] = lo[30] - 4.0
    (_, _, single_tr), _ = ce.indicator([h2, lo, c], [5.0, 2.0], [False, True])
    outs, _ = ce.simd_by_options([h2, lo, c], [[5.0, 2.0], [6.0, 2.0]], [False, True])
    lane_tr = outs[0][2]
    assert bits(lane_tr[:29]) == bits(single_tr[:29])
    assert lane_tr[29] == max(h2[30], c[29]) - min(lo[30], c[29])
    assert single_tr[29] == max(abs(h2[30] - c[29]), h2[30] - lo[30], abs(lo[30] - c[29]))
    assert lane_tr[29] != single_tr[29]
