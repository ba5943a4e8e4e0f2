"""ROC: worked example, saved texts, module texts and the mends; the shared
suite covers the rest."""
import numpy as np
import pytest

from lag_checks import INF, NAN, TWO52, LagWindowChecks, arr, roc, walk


class TestLagWindow(LagWindowChecks):
    mod, restore_prefix, continued = roc, "Deserialization error: ", 3.0
    short_error, short_message = ValueError, r"^Calculation error: Not enough data input parameter$"


def test_roc_worked_example_and_saved_text():
    (r, m), state = roc.indicator([arr(100, 7, 105)], [2.0], [True])
    assert r.tolist() == [0.05] and m.tolist() == [5.0]
    assert state.__getstate__() == {"inner": '{"real":[7.0,105.0],"period":2}'}
    assert state.get_info() == "ROC State - internal state for Rate of Change"
    assert type(state).__doc__ == "ROC State wrapper for Python"
    assert repr(state).startswith("<kelvox.indicators.roc.RocState object at ")
    # mom may be asked for in one call and not in the next.
    assert len(state.batch_indicator([arr(8, 9)], [True])) == 2
    assert len(state.batch_indicator([arr(10)])) == 1
    for sel in (None, [], [False]):
        assert len(roc.indicator([arr(100, 7, 105)], [2.0], sel)[0]) == 1


def test_roc_division_guard():
    (r,), _ = roc.indicator([arr(0, 1, -1, -2, INF, 3, NAN, 1)], [1.0])
    assert r[0] == TWO52            # 0 -> 1 divides by eps
    assert r[1] == -2.0             # 1 -> -1
    assert r[2] == -TWO52           # -1 -> -2
    assert r[3] == INF
    assert np.isnan(r[4])           # inf -> 3: -inf / inf
    assert np.isnan(r[5])           # 3 -> NaN
    assert np.isnan(r[6])           # NaN -> 1: the difference is NaN
    (r2,), _ = roc.indicator([arr(-2, -1)], [1.0])
    assert r2[0] == TWO52


def test_roc_messages():
    x = walk(20, 5)
    with pytest.raises(ValueError, match=r"^Calculation error: Invalid options provided$"):
        roc.indicator([x], [0.5])
    with pytest.raises(ValueError, match=r"^Calculation error: Invalid options provided$"):
        roc.indicator([x], [NAN])
    with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
        roc.indicator([x[:14]], [14.0])
    # The option count is tested before the input count.
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        roc.indicator([x, x], [14.0, 1.0])
    with pytest.raises(ValueError, match=r"^ROC requires 1 input arrays, got 2$"):
        roc.indicator([x, x], [14.0])
    _, state = roc.indicator([x], [3.0])
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([x[:0]])
    assert roc.min_data([14.0]) == 15
    assert roc.min_data([INF]) == 0  # the wrapped sum, as documented for ROC
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        roc.min_data([1.0, 2.0])


def test_roc_texts_and_info():
    assert roc.indicator.__doc__.startswith("Calculate ROC (Rate of Change)\n")
    assert roc.simd_by_assets.__doc__.startswith("Calculate ROC (Rate of Change) for multiple assets using SIMD operations")
    assert roc.info.__doc__ == "Get ROC indicator information"
    assert roc.min_data.__doc__ == "Get minimum data length required for ROC calculation"
    assert roc.info() == {
        "name": "roc", "full_name": "Rate of Change", "indicator_type": "Momentum", "inputs": ["real"],
        "options": ["period"], "outputs": ["roc"], "optional_outputs": ["mom"],
        "display_groups": [
            {"id": "roc", "label": "ROC", "display_type": "Indicator", "outputs": ["roc"], "offset": None},
            {"id": "mom", "label": "Momentum", "display_type": "Indicator", "outputs": ["mom"], "offset": None}]}


def test_roc_lanes():
    x = np.arange(1.0, 7.0)
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        roc.simd_by_options([x[:5]], [[2.0], [5.0]])
    outs, _ = roc.simd_by_options([x], [[2.0], [5.0]], [True])
    assert [[len(a) for a in o] for o in outs] == [[4, 4], [1, 1]]
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        roc.simd_by_assets([[x], [x[:0]]], [0.5])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        roc.simd_by_assets([[x], [x]], [0.5])
    outs, _ = roc.simd_by_assets([[arr(-2, -1)], [arr(0, 1)]], [1.0])
    assert outs[0][0].tolist() == [TWO52] and outs[1][0].tolist() == [TWO52]
