"""Chaikin money flow: the worked example and its saved text, the bar rule's
edges, the unfloored volume sum in every path, module texts, refused
restores and huge periods; the shared suite covers the rest."""
import numpy as np
import pytest

import kelvox
from arrays import arr, bits

cmf = kelvox.indicators.chaikinmf
NAN = float("nan")
INF = float("inf")
DOC = "Calculate ChaikinMF (Chaikin Money Flow)\n\nThe Chaikin Money Flow (CMF) is a volume-weighted average of accumulation\nand distribution over a specified period.\n\nParameters:"

H, L, C, V = arr(2, 3, 4), arr(1, 1, 2), arr(2, 2, 3), arr(10, 20, 30)
SAVED = '{"buffer":{"vals":[[0.0,30.0],[0.0,20.0]],"index":1,"capacity":2,"count":2,"prev_idx":0},"sums":[0.0,50.0]}'


def test_worked_example_and_saved_text():
    (out,), state = cmf.indicator([H, L, C, V], [2.0])
    assert out.tolist() == [0.0]
    assert state.__getstate__() == {"inner": SAVED}
    assert state.get_info() == "ChaikinMF State - internal state for Chaikin Money Flow"
    assert type(state).__doc__ == "ChaikinMF State wrapper for Python"
    nxt = [arr(5), arr(3), arr(5), arr(40)]
    # [40, 40] replaces [0, 20]: sums [40, 70].
    assert state.batch_indicator(nxt)[0].tolist() == [40 / 70]
    _, other = cmf.indicator([H, L, C, V], [1.0])
    other.__setstate__({"inner": '{"sums":[0,50],"note":[1],"buffer":' + SAVED[10:SAVED.index(',"sums"')] + "}"})
    assert other.batch_indicator(nxt)[0].tolist() == [40 / 70]


def test_bar_rule_edges():
    # Period 1: each value is the newest bar's close location.
    h, l, c = arr(3, 4, 5), arr(1, 2, 1), arr(2, 4, 2)
    assert cmf.indicator([h, l, c, arr(1, 2, 3)], [1])[0][0].tolist() == [1.0, -0.5]
    # A flat bar contributes its volume only; zero volumes throughout give NaN.
    assert cmf.indicator([arr(2, 2, 3), arr(2, 2, 1), arr(2, 2, 3), arr(5, 5, 5)], [2])[0][0].tolist() == [0.5]
    assert np.isnan(cmf.indicator([h, l, c, np.zeros(3)], [1])[0][0]).all()
    # A NaN bar poisons its own and every later value.
    (out,), _ = cmf.indicator([arr(3, 4, 5, 6), arr(1, 2, 1, 1), arr(2, NAN, 2, 2), arr(1, 1, 1, 1)], [1])
    assert np.isnan(out).all()


def test_volume_sum_is_floored_only_over_several_periods():
    """A window without volume: 0 / 0 on the single-series and multi-series
    paths; the multi-period lanes divide by max(volume sum, 2^-52) (a NaN
    sum gives the floor), so 0 there. Elsewhere every path agrees."""
    h, l, c = arr(3, 4, 5, 6), arr(1, 2, 1, 2), arr(2, 4, 2, 5)
    v = arr(0, 0, 0, 0)
    (single,), _ = cmf.indicator([h, l, c, v], [2])
    outs, _ = cmf.simd_by_assets([[h, l, c, v]] * 2, [2])
    opts, states = cmf.simd_by_options([h, l, c, v], [[2], [1]])
    assert np.isnan(single).all() and np.isnan(outs[0][0]).all() and np.isnan(outs[1][0]).all()
    assert bits(opts[0][0]) == bits([0.0, 0.0]) and bits(opts[1][0]) == bits([0.0, 0.0, 0.0])
    # The states are the single-series ones; a tiny volume sum is floored
    # too, and a window with volume agrees with the single path.
    assert states[0].__getstate__() == cmf.indicator([h, l, c, v], [2])[1].__getstate__()
    outs, _ = cmf.simd_by_options([h, l, c, arr(1e-300, 0, 0, 1e-300)], [[1], [1]])
    assert bits(outs[0][0]) == bits([0.0, 0.0, (1e-300 * (2.0 / 4.0)) / 2.220446049250313e-16])
    v = arr(10, 20, 5, 8)
    outs, _ = cmf.simd_by_options([h, l, c, v], [[2], [1]])
    assert bits(outs[0][0]) == bits(cmf.indicator([h, l, c, v], [2])[0][0])


def test_module_texts_and_check_order():
    b = [H, L, C, V]
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        cmf.indicator(b[:3], [20, 3])
    with pytest.raises(ValueError, match=r"^ChaikinMF requires 4 input arrays, got 3$"):
        cmf.indicator(b[:3], [20])
    with pytest.raises(ValueError, match=r"^Calculation error: Invalid options provided$"):
        cmf.indicator(b, [0.5])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        cmf.simd_by_assets([b, [x[:0] for x in b]], [0.5])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
        cmf.simd_by_options(b, [[0.5], [1]])
    with pytest.raises(ValueError, match=r"^Expected 4 inputs, got 3$"):
        cmf.simd_by_options(b[:3], [[1], [2]])
    empty = np.empty(0)
    _, state = cmf.indicator(b, [2])
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([empty] * 4)
    assert cmf.indicator.__text_signature__ == "(inputs, options, optional_outputs=None)"
    assert cmf.indicator.__doc__.startswith(DOC)
    assert not cmf.simd_by_options.__doc__


def test_huge_periods_and_min_data():
    b = [H, L, C, V]
    for p in (INF, 2.0 ** 64, 1e300):
        with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
            cmf.indicator(b, [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
            cmf.simd_by_assets([b, b], [p])
    assert [cmf.min_data([x]) for x in (20, 20.7, 0, 0.5, -3, NAN)] == [21, 21, 1, 1, 1, 1]
    assert cmf.min_data([INF]) == 2 ** 64


@pytest.mark.parametrize(
    "inner, message",
    [
        ("{}", "missing field `buffer`"),
        ("[" + SAVED[10:SAVED.index(',"sums"')] + "]", "invalid length 1, expected struct IndicatorState with 2"),
        (SAVED.replace('"capacity":2', '"capacity":3'), "expected vals with 3 elements"),
        (SAVED.replace('"index":1', '"index":2'), "index"),
        (SAVED.replace('"count":2', '"count":1'), "count"),
        (SAVED.replace('"sums":[0.0,50.0]', '"sums":[0.0]'), "an array of length 2"),
        (SAVED.replace('"sums":[0.0,50.0]', '"sums":[0.0,50.0,1.0]'), "trailing characters"),
        (SAVED.replace('"sums":[0.0,50.0]', '"sums":[null,50.0]'), "invalid type: null"),
    ],
)
def test_refused_restores_keep_the_old_state(inner, message):
    _, state = cmf.indicator([H, L, C, V], [2.0])
    with pytest.raises(RuntimeError, match=r"^Deserialization error: .*" + message):
        state.__setstate__({"inner": inner})
    assert state.__getstate__() == {"inner": SAVED}
