"""ROCR: worked example, saved texts, module texts and the mends; the shared
suite covers the rest."""
import numpy as np
import pytest

from lag_checks import INF, NAN, TWO52, LagWindowChecks, arr, rocr


class TestLagWindow(LagWindowChecks):
    mod, restore_prefix, continued = rocr, "Deserialization failed: ", 4.0
    short_error, short_message = RuntimeError, r"^Indicator calculation failed: NotEnoughData$"


def test_rocr_worked_example_and_saved_text():
    outs, state = rocr.indicator([arr(2, 4)], [2.0])  # exactly p values: no array
    assert outs == []
    assert state.__getstate__() == {"inner": '{"real":[2.0,4.0],"period":2}'}
    (more,) = state.batch_indicator([arr(3, 2)])
    assert more.tolist() == [1.5, 0.5]
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        rocr.indicator([arr(2)], [2.0])
    (flat,), _ = rocr.indicator([np.full(9, 3.25)], [4.0])
    assert flat.tolist() == [1.0] * 5


def test_rocr_division_guard():
    (r,), _ = rocr.indicator([arr(0, 1, -1, 2, -1, -1, NAN, 1, NAN)], [1.0])
    assert r[0] == TWO52            # 0 -> 1
    assert r[2] == 2 * TWO52        # -1 -> 2
    assert r[4] == -TWO52           # -1 -> -1
    assert r[6] == TWO52            # NaN -> 1
    assert np.isnan(r[7])           # 1 -> NaN


def test_rocr_min_data_and_texts():
    assert rocr.min_data([10.0]) == 10
    assert rocr.min_data([0.5]) == 0
    assert rocr.min_data([INF]) == 2 ** 64 - 1
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
        rocr.indicator([arr(1, 2, 3)], [NAN])
    assert rocr.simd_by_assets.__doc__.startswith(
        "Calculate ROCR (Rate of Change Ratio) for multiple assets using SIMD operations")
    assert rocr.info()["full_name"] == "Rate of Change Ratio"
    assert rocr.info()["display_groups"] == [
        {"id": "rocr", "label": "ROCR", "display_type": "Indicator", "outputs": ["rocr"], "offset": None}]


def test_rocr_lanes_with_a_series_exactly_one_period_long():
    x = np.arange(1.0, 6.0)
    outs, states = rocr.simd_by_options([x], [[2.0], [5.0]])
    assert [len(o) for o in outs] == [1, 0] and len(outs[0][0]) == 3
    assert states[1].__getstate__() == {"inner": '{"real":[1.0,2.0,3.0,4.0,5.0],"period":5}'}
    outs, states = rocr.simd_by_assets([[x], [x[:3]]], [3.0])
    assert len(outs[0][0]) == 2 and outs[1] == []
    assert states[1].batch_indicator([arr(6.0)])[0].tolist() == [6.0]
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        rocr.simd_by_assets([[x], [x[:2]]], [3.0])
