"""MACD: alignment, the line against APO bit for bit, signal period 1,
saved text and the module's texts; the shared suite covers the rest."""
import numpy as np
import pytest

import kelvox as ke
from arrays import arr, bits

macd = ke.indicators.macd
apo = ke.indicators.apo

MSG = "Invalid periods: short_period >= 1, long_period > short_period, signal_period >= 1"


def walk(n, seed=3):
    rng = np.random.default_rng(seed)
    return 100.0 + np.cumsum(rng.normal(0.0, 1.0, n))


def test_lengths_and_the_line_equal_to_apo():
    x = walk(100)
    outs, _ = macd.indicator([x], [12.0, 26.0, 9.0], [True, True])
    assert [len(o) for o in outs] == [75, 67, 67, 88, 74]
    outs34, _ = macd.indicator([x[:34]], [12.0, 26.0, 9.0])
    assert [len(o) for o in outs34] == [9, 1, 1]
    with pytest.raises(RuntimeError, match=r"^MACD calculation error: Not enough data input parameter$"):
        macd.indicator([x[:33]], [12.0, 26.0, 9.0])
    # The MACD line and short EMA are APO's apo and short EMA, bit for bit,
    # on every path.
    for opts in ([12.0, 26.0], [3.0, 5.0], [1.0, 2.0], [2.5, 7.9]):
        (line, _, _, short), _ = macd.indicator([x], opts + [9.0], [True])
        (a, s), _ = apo.indicator([x], opts, [True])
        assert bits(line) == bits(a) and bits(short) == bits(s)
    m_outs, _ = macd.simd_by_options([x], [[12.0, 26.0, 9.0], [3.0, 5.0, 2.0]], [True])
    a_outs, _ = apo.simd_by_options([x], [[12.0, 26.0], [3.0, 5.0]], [True])
    for m, a in zip(m_outs, a_outs):
        assert bits(m[0]) == bits(a[0]) and bits(m[3]) == bits(a[1])


def test_signal_period_one_and_whole_equal_periods():
    x = walk(40)
    (line, sig, hist, long_), _ = macd.indicator([x], [3.0, 5.0, 1.0], [False, True])
    assert len(sig) == len(line) == 36 and len(long_) == 35
    assert bits(sig) == bits(line) and not hist.any()
    # The long EMA's slots hold positions l .. n - 1 on the lanes too.
    outs, _ = macd.simd_by_assets([[x], [x]], [3.0, 5.0, 1.0], [False, True])
    assert bits(outs[0][3]) == bits(long_)
    (line, sig, hist), _ = macd.indicator([x], [1.0, 1.5, 2.0])
    assert len(line) == 40 and not line.any() and not sig.any() and not hist.any()


@pytest.mark.parametrize("sel", [None, [True], [True, False], [False, True], [True, True]])
def test_lanes_at_signal_period_one(sel):
    """Whether or not the long EMA (which starts a position after the lanes)
    is selected, and also where a unit has no long-EMA value at all."""
    x = walk(60)
    cases = [
        lambda: (macd.simd_by_assets([[x], [x[:26]]], [12.0, 26.0, 1.0], sel), [([x], [12.0, 26.0, 1.0]),
                                                                                ([x[:26]], [12.0, 26.0, 1.0])]),
        lambda: (macd.simd_by_options([x], [[3.0, 6.0, 1.0], [3.0, 6.0, 2.0]], sel),
                 [([x], [3.0, 6.0, 1.0]), ([x], [3.0, 6.0, 2.0])]),
        lambda: (macd.simd_by_options([x[:10]], [[2.0, 10.0, 1.0], [3.0, 6.0, 4.0]], sel),
                 [([x[:10]], [2.0, 10.0, 1.0]), ([x[:10]], [3.0, 6.0, 4.0])]),
    ]
    for case in cases:
        (outs, states), units = case()
        for got, state, (data, opts) in zip(outs, states, units):
            want, want_state = macd.indicator(data, opts, sel)
            assert [bits(a) for a in got] == [bits(a) for a in want]
            assert state.__getstate__() == want_state.__getstate__()


def test_saved_text_and_texts():
    (line, sig, hist), state = macd.indicator([arr(1, 2, 3, 4)], [1.0, 2.0, 2.0])
    assert state.__getstate__()["inner"].startswith(
        '{"multipliers":[[1.0,0.0],[0.6666666666666666,0.33333333333333337],[0.6666666666666666,0.33333333333333337]],'
        '"state":{"short_ema":4.0,')
    assert repr(state) == "MacdState(internal)"
    assert state.get_info() == "MACD State - internal state for Moving Average Convergence Divergence"
    assert type(state).__doc__ == "MACD State wrapper for Python"
    assert macd.min_data([12.0, 26.0, 9.0]) == 34
    assert macd.min_data([12.0, 26.5, 9.5]) == 35
    x = walk(40)
    for opts in ([26.0, 12.0, 9.0], [12.0, 12.0, 9.0], [12.0, 26.0, 0.0], [12.0, float("nan"), 9.0]):
        with pytest.raises(ValueError, match="^" + MSG.replace("(", r"\(") + "$"):
            macd.indicator([x], opts)
    with pytest.raises(ValueError, match=r"^MACD requires 1 input arrays, got 0$"):
        state.batch_indicator([])
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([np.zeros(0)])
    # 26.5 + 9.5 needs 35 values although the whole periods need 34.
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        macd.simd_by_assets([[walk(34)], [walk(40)]], [12.0, 26.5, 9.5])
