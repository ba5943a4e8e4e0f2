"""ULTOSC: worked example with its saved text, the option rules, quirks of
the blend, refused restores and huge periods; the shared suite covers the rest."""
import numpy as np
import pytest

import kelvox
from arrays import arr

ultosc = kelvox.indicators.ultosc
NAN = float("nan")
INF = float("inf")

# Buying pressure / true range of bars 1 to 4: 2/3, 0.5/1, 2/3, 0/1.
H = arr(10, 12, 11, 13, 12)
L = arr(8, 9, 10, 10, 11)
C = arr(9, 11, 10.5, 12, 11)
SAVED = ('{"state":{"buffer":{"vals":[[0.0,0.5,2.0],[1.0,1.0,3.0]],"index":1,"capacity":3,"count":3,"prev_idx":0},'
         '"bp_sums_2x":[0.0,2.0],"tr_sums_2x":[1.0,4.0],"bp_long_sum":2.5,"tr_long_sum":5.0,"prev_close":11.0},'
         '"periods":[1,2]}')


def bars(n, seed):
    rng = np.random.default_rng(seed)
    close = 100 * np.exp(np.cumsum(rng.normal(0, 0.01, n)))
    spread = rng.uniform(0.001, 0.01, n) * close
    return [close + spread, close - spread, close]


def test_worked_example_and_saved_text():
    (u, tr, bp), state = ultosc.indicator([H, L, C], [1.0, 2.0, 3.0], [True, True])
    s = 14.285714285714286
    assert u.tolist() == [(4.5 / 7 + ((4 * 2.0) / 3 + (2 * 2.5) / 4)) * s, 1.5 * s]
    assert tr.tolist() == [3.0, 1.0, 3.0, 1.0]
    assert bp.tolist() == [2.0, 0.5, 2.0, 0.0]
    assert state.__getstate__() == {"inner": SAVED}
    # Restored into another state object, the text continues identically.
    nxt = [arr(13), arr(11), arr(12.5)]
    _, other = ultosc.indicator(bars(40, 1), [7.0, 14.0, 28.0])
    other.__setstate__({"inner": SAVED})
    assert other.batch_indicator(nxt)[0].tolist() == state.batch_indicator(nxt)[0].tolist()


def test_lengths_and_selection():
    b = bars(40, 2)
    assert [len(o) for o in ultosc.indicator(b, [7, 14, 28])[0]] == [12]
    assert [len(o) for o in ultosc.indicator(b, [7, 14, 28], [True, True])[0]] == [12, 39, 39]
    (u, bp), _ = ultosc.indicator(b, [7, 14, 28], [False, True])
    (u2, tr), _ = ultosc.indicator(b, [7, 14, 28], [True])
    assert u.tolist() == u2.tolist() and len(bp) == len(tr) == 39
    assert [len(o) for o in ultosc.indicator([x[:29] for x in b], [7, 14, 28], [True, True])[0]] == [1, 28, 28]
    # (1, 1, 1): tr and bp still hold bars 1 to n - 1.
    (_, tr1, bp1), _ = ultosc.indicator(b, [1, 1, 1], [True, True])
    assert tr1.tolist() == tr.tolist() and bp1.tolist() == bp.tolist()


def test_options_compared_as_given():
    b = bars(30, 3)
    assert ultosc.indicator(b, [1.5, 1.7, 3.9])[0][0].tolist() == ultosc.indicator(b, [1, 1, 3])[0][0].tolist()
    for opts in ([2.5, 2.2, 9], [2.5, 2.7, 2.6], [0, 14, 28]):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
            ultosc.indicator(b, opts)
    # The multi-lane paths test the data before the options.
    short = [x[:5] for x in b]
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        ultosc.simd_by_assets([b, short], [10, 5, 20])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        ultosc.simd_by_options(short, [[10, 5, 20], [1, 2, 3]])


def test_equal_periods_flat_market_and_nan_low():
    b = bars(60, 4)
    (u,), _ = ultosc.indicator(b, [5, 5, 5])
    bp = b[2][1:] - np.minimum(b[1][1:], b[2][:-1])
    tr = np.maximum(b[0][1:], b[2][:-1]) - np.minimum(b[1][1:], b[2][:-1])
    ref = [100 * bp[k - 4:k + 1].sum() / tr[k - 4:k + 1].sum() for k in range(4, len(bp))]
    np.testing.assert_allclose(u, ref, rtol=1e-12)
    flat = np.full(10, 5.0)
    assert np.isnan(ultosc.indicator([flat, flat, flat], [1, 2, 3])[0][0]).all()
    # A NaN low: the true low of its bar is the previous close.
    (_, tr_nan, bp_nan), _ = ultosc.indicator([H, arr(8, NAN, 10, 10, 11), C], [1, 2, 3], [True, True])
    assert tr_nan[0] == 12 - 9 and bp_nan[0] == 11 - 9


def test_huge_periods_are_not_enough_data_and_min_data_is_exact():
    b = bars(30, 5)
    for p in (INF, 2.0 ** 64, 1e300):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
            ultosc.indicator(b, [1, 2, p])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
            ultosc.simd_by_assets([b, b], [1, 2, p])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
            ultosc.simd_by_options(b, [[1, 2, p], [1, 2, 3]])
    assert ultosc.min_data([7, 14, 28]) == 29
    assert ultosc.min_data([7.9, 14.2, 28.7]) == 29
    assert ultosc.min_data([50, 1, 3]) == 4
    assert ultosc.min_data([1, 1, NAN]) == 1
    assert ultosc.min_data([1, 1, INF]) == 2 ** 64
    with pytest.raises(ValueError, match=r"^Expected 3 options, got 2$"):
        ultosc.min_data([7, 14])


def test_long_period_of_n_minus_one_in_the_option_runs():
    b = bars(29, 6)
    outs, states = ultosc.simd_by_options(b, [[7, 14, 28], [1, 2, 3]], [True, True])
    for (o, st), opts in zip(zip(outs, states), ([7, 14, 28], [1, 2, 3])):
        ref, ref_st = ultosc.indicator(b, opts, [True, True])
        assert [x.tolist() for x in o] == [x.tolist() for x in ref]
        assert st.__getstate__() == ref_st.__getstate__()


@pytest.mark.parametrize(
    "inner, message",
    [
        ("{}", "missing field `state`"),
        (SAVED + " x", "trailing characters"),
        (SAVED.replace('"capacity":3', '"capacity":4'), "invalid length 3, expected vals with 4 elements"),
        (SAVED.replace('"index":1', '"index":3'), "index"),
        (SAVED.replace('"count":3', '"count":2'), "count"),
        (SAVED.replace('"periods":[1,2]', '"periods":[0,2]'), "periods[0]"),
        (SAVED.replace('"periods":[1,2]', '"periods":[2,1]'), "periods[1]"),
        (SAVED.replace('"periods":[1,2]', '"periods":[1,4]'), "periods[1]"),
        (SAVED.replace('"periods":[1,2]', '"periods":[1]'), "invalid length 1"),
        (SAVED.replace('"periods":[1,2]', '"periods":[7.5,14]'), "invalid type"),
        (SAVED.replace('"bp_sums_2x":[0.0,2.0]', '"bp_sums_2x":[0.0]'), "an array of length 2"),
        (SAVED.replace('"bp_sums_2x":[0.0,2.0]', '"bp_sums_2x":[0.0,2.0,3.0]'), "trailing characters"),
        (SAVED.replace('"bp_sums_2x":[0.0,2.0]', '"bp_sums_2x":[0.0,null]'), "invalid type: null"),
        (SAVED.replace('[[0.0,0.5,2.0],[1.0,1.0,3.0]]', '[[0.0,0.5,2.0]]'), "Expected 2 buffers, got 1"),
    ],
)
def test_refused_restores_keep_the_old_state(inner, message):
    _, state = ultosc.indicator([H, L, C], [1.0, 2.0, 3.0])
    with pytest.raises(RuntimeError, match=r"^Deserialization failed: .*" + message.replace("[", r"\[")):
        state.__setstate__({"inner": inner})
    assert state.__getstate__() == {"inner": SAVED}


def test_restore_accepts_other_forms():
    _, state = ultosc.indicator([H, L, C], [1.0, 2.0, 3.0])
    body = SAVED[len('{"state":'):-len(',"periods":[1,2]}')]
    state.__setstate__({"inner": '{"periods":[1,2],"note":1,"state":' + body + "}"})
    assert state.__getstate__() == {"inner": SAVED}
    state.__setstate__({"inner": "[" + body + ",[1,2]]"})
    assert state.__getstate__() == {"inner": SAVED}
    state.__setstate__({"inner": SAVED.replace('"bp_sums_2x":[0.0,2.0]', '"bp_sums_2x":[0,2]')})
    assert state.__getstate__() == {"inner": SAVED}
