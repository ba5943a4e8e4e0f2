"""MFI: worked example with its saved text, the tie rule and the floor,
texts of the module, refused restores and huge periods; the shared suite
covers the rest."""
import numpy as np
import pytest

import kelvox
from arrays import arr

mfi = kelvox.indicators.mfi
NAN = float("nan")
INF = float("inf")
T = 0.3333333333333333
DOC = "Calculate MFI (Money Flow Index)\n\nThe share"


def tp(h, l, c):
    return ((h + l) + c) * T


# Bars with high = low = close: typical prices 9T, 18T, 9T, 27T; volumes 1, 1, 2, 1.
X = arr(3, 6, 3, 9)
V = arr(1, 1, 2, 1)


def expected_example():
    t = [tp(float(x), float(x), float(x)) for x in X]
    pos, neg = t[1], 0.0  # warm-up: bar 1 rose
    pos, neg = pos + (0.0 - 0.0), neg + (2 * t[2] - 0.0)  # bar 2 fell; leaves bar 0's empty slot
    first = (pos / max(pos + neg, 2.220446049250313e-16)) * 100
    pos, neg = pos + (t[3] - t[1]), neg + (0.0 - 0.0)  # bar 3 rose; leaves bar 1
    second = (pos / max(pos + neg, 2.220446049250313e-16)) * 100
    return t, [first, second], pos, neg


def test_worked_example_and_saved_text():
    t, values, pos, neg = expected_example()
    (m, typ), state = mfi.indicator([X, X, X, V], [2.0], [True])
    assert m.tolist() == values
    assert typ.tolist() == t
    saved = ('{"buffer":{"vals":[[0.0,%r],[%r,0.0]],"index":0,"capacity":2,"count":2,"prev_idx":1},'
             '"typprice":%r,"pos_sum":%r,"neg_sum":%r}' % (t[3], 2 * t[2], t[3], pos, neg))
    assert state.__getstate__() == {"inner": saved}
    assert state.get_info() == "MFI State - internal state for Money Flow Index"
    assert type(state).__doc__ == "MFI State wrapper for Python"
    _, other = mfi.indicator([X, X, X, V], [1.0])
    other.__setstate__({"inner": saved})
    nxt = [arr(4)] * 3 + [arr(5)]
    assert other.batch_indicator(nxt)[0].tolist() == state.batch_indicator(nxt)[0].tolist()


def test_ties_rises_falls_and_the_floor():
    flat = np.full(20, 7.0)
    vol = np.full(20, 3.0)
    assert mfi.indicator([flat, flat, flat, vol], [5])[0][0].tolist() == [0.0] * 15
    up = np.arange(1.0, 21.0)
    assert mfi.indicator([up, up, up, vol], [5])[0][0].tolist() == [100.0] * 15
    assert mfi.indicator([up[::-1].copy()] * 3 + [vol], [5])[0][0].tolist() == [0.0] * 15
    # Period 1: 100 when bar 1 rose, 0 when it fell or repeated.
    assert mfi.indicator([arr(1, 2)] * 3 + [arr(1, 1)], [1])[0][0].tolist() == [100.0]
    assert mfi.indicator([arr(2, 2)] * 3 + [arr(1, 1)], [1])[0][0].tolist() == [0.0]
    # A NaN negative sum takes the floor; a NaN positive sum gives NaN.
    h = arr(1, 2, 1, 2)
    (m,), _ = mfi.indicator([h, h, h, arr(1, 1, NAN, 1)], [3])
    assert m[0] == (tp(2, 2, 2) * 2 / 2.220446049250313e-16) * 100
    (m,), _ = mfi.indicator([h, h, h, arr(1, NAN, 1, 1)], [3])
    assert np.isnan(m).all()
    # Period 2.9 works as 2.
    b = [np.random.default_rng(1).uniform(1, 2, 30) for _ in range(4)]
    assert mfi.indicator(b, [2.9])[0][0].tolist() == mfi.indicator(b, [2])[0][0].tolist()


def test_module_texts_and_check_order():
    b = [X, X, X, V]
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        mfi.indicator(b[:3], [14, 3])
    with pytest.raises(ValueError, match=r"^MFI requires 4 input arrays, got 3$"):
        mfi.indicator(b[:3], [14])
    with pytest.raises(ValueError, match=r"^Calculation error: Invalid options provided$"):
        mfi.indicator([x[:1] for x in b], [0.5])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        mfi.simd_by_assets([b, [x[:0] for x in b]], [0.5])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        mfi.simd_by_assets([b, b], [0.5])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        mfi.simd_by_options(b, [[0.5], [10]])
    with pytest.raises(ValueError, match=r"^Expected 4 inputs, got 3$"):
        mfi.simd_by_options(b[:3], [[1], [2]])
    assert mfi.indicator.__text_signature__ == "(inputs, options, optional_outputs=None)"
    assert mfi.indicator.__doc__.startswith(DOC)
    assert not mfi.simd_by_options.__doc__


def test_huge_periods_and_min_data():
    b = [X, X, X, V]
    for p in (INF, 2.0 ** 64, 1e300):
        with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
            mfi.indicator(b, [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
            mfi.simd_by_options(b, [[p], [1]])
    assert [mfi.min_data([x]) for x in (14, 14.7, 0, -3, NAN)] == [15, 15, 1, 1, 1]
    assert mfi.min_data([INF]) == 2 ** 64
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        mfi.min_data([])


@pytest.mark.parametrize(
    "edit, message",
    [
        (lambda s: "{}", "missing field `buffer`"),
        (lambda s: s + " x", "trailing characters"),
        (lambda s: s.replace('"capacity":2', '"capacity":3'), "expected vals with 3 elements"),
        (lambda s: s.replace('"index":0', '"index":2'), "index"),
        (lambda s: s.replace('"count":2', '"count":1'), "count"),
        (lambda s: s.replace('"capacity":2', '"capacity":0'), "capacity"),
        (lambda s: s.replace('"typprice":', '"typprice":null,"x":'), "invalid type: null"),
    ],
)
def test_refused_restores_keep_the_old_state(edit, message):
    _, state = mfi.indicator([X, X, X, V], [2.0])
    saved = state.__getstate__()["inner"]
    with pytest.raises(RuntimeError, match=r"^Deserialization error: .*" + message):
        state.__setstate__({"inner": edit(saved)})
    assert state.__getstate__() == {"inner": saved}
