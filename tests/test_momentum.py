"""MOM, ROC and ROCR: worked examples, saved texts, module texts and the mends;
the shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox

mom = kelvox.indicators.mom
roc = kelvox.indicators.roc
rocr = kelvox.indicators.rocr

NAN = math.nan
INF = math.inf
TWO52 = 2.0 ** 52


def arr(*xs):
    return np.array(xs, dtype=np.float64)


def walk(n, seed):
    return 100 * np.exp(np.cumsum(np.random.default_rng(seed).normal(0, 0.01, n)))


# ---------------------------------------------------------------- MOM

def test_mom_worked_example_and_saved_text():
    (out,), state = mom.indicator([arr(1, 2, 4, 7, 11)], [2.9])  # runs as period 2
    assert out.tolist() == [3.0, 5.0, 7.0]
    assert state.__getstate__() == {"inner": '{"real":[7.0,11.0],"period":2}'}
    (more,) = state.batch_indicator([arr(16, 22)], [True])
    assert more.tolist() == [9.0, 11.0]
    assert state.__getstate__() == {"inner": '{"real":[16.0,22.0],"period":2}'}
    assert type(state).__doc__ is None and not hasattr(state, "get_info")
    (one,), _ = mom.indicator([arr(1, 2, 4)], [2.0])
    assert one.tolist() == [3.0]
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        mom.indicator([arr(1, 2)], [2.0])


@pytest.mark.parametrize("period", [0.5, NAN])
def test_mom_nan_and_low_periods_are_invalid_options_everywhere(period):
    # A NaN period is refused like one below 1, on every path.
    x = walk(20, 1)
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
        mom.indicator([x], [period])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        mom.simd_by_assets([[x], [x]], [period])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
        mom.simd_by_options([x], [[3.0], [period]])


def test_mom_units_test_their_own_options_in_order():
    x = walk(6, 2)
    with pytest.raises(RuntimeError, match=r"NotEnoughData$"):
        mom.simd_by_options([x], [[10.0], [0.5]])
    with pytest.raises(RuntimeError, match=r"InvalidOptions$"):
        mom.simd_by_options([x], [[0.5], [10.0]])
    with pytest.raises(RuntimeError, match=r"InvalidOptions$"):
        mom.simd_by_assets([[x], [x[:0]]], [0.5])
    with pytest.raises(ValueError, match=r"^Option set 1 expected 1 values, got 2$"):
        mom.simd_by_options([x], [[3.0], [4.0, 1.0]])
    with pytest.raises(ValueError, match=r"^Asset 1 expected 1 inputs, got 2$"):
        mom.simd_by_assets([[x], [x, x], [x], [x]], [3.0])


@pytest.mark.parametrize("opts, expected", [([10.0], 11), ([0.0], 1), ([NAN], 1), ([10.0, 99.0], 11),
                                            ([INF], 0)])
def test_mom_min_data(opts, expected):
    # A period of 2^64 or more wraps p + 1 to 0, as documented for MOM.
    assert mom.min_data(opts) == expected


def test_min_data_with_too_few_options():
    for module in (mom, rocr, roc):
        with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
            module.min_data([])


def test_huge_periods_are_not_enough_data():
    x = walk(20, 3)
    for p in (INF, 2.0 ** 64):
        for module in (mom, rocr):
            with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
                module.indicator([x], [p])
        with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
            roc.indicator([x], [p])
        for module in (mom, roc, rocr):
            with pytest.raises(RuntimeError, match=r"NotEnoughData$"):
                module.simd_by_assets([[x], [x]], [p])
            with pytest.raises(RuntimeError, match=r"NotEnoughData$"):
                module.simd_by_options([x], [[2.0], [p]])


@pytest.mark.parametrize("module, prefix", [(mom, "Deserialization failed: "), (roc, "Deserialization error: "),
                                            (rocr, "Deserialization failed: ")])
@pytest.mark.parametrize("inner, message", [
    ('{"real":[1.0,2.0,3.0],"period":2}', "invalid length 3, expected real with 2 elements"),
    ('{"real":[1.0],"period":2}', "invalid length 1, expected real with 2 elements"),
    ('{"real":[],"period":0}', "invalid value: integer `0`, expected period >= 1"),
    ('{"real":[null,1.0],"period":2}', "invalid type: null, expected f64"),
    ('{"real":[1.0,2.0],"period":-2}', "invalid value: integer `-2`, expected usize"),
    ('{"real":[1.0,2.0],"period":2.0}', "invalid type: floating point `2.0`, expected usize"),
])
def test_restored_windows_are_checked(module, prefix, inner, message):
    _, state = module.indicator([walk(20, 4)], [2.0])
    before = state.__getstate__()
    with pytest.raises(RuntimeError) as err:
        state.__setstate__({"inner": inner})
    assert str(err.value).startswith(prefix + message)
    assert state.__getstate__() == before
    state.__setstate__({"inner": '[[1.0,2.0],2]'})
    # A window that matches its period is taken: 1 -> 4 gives 3, 3 and 4.
    assert state.batch_indicator([arr(4.0)])[0].tolist() == [{mom: 3.0, roc: 3.0, rocr: 4.0}[module]]


def test_mom_info():
    assert mom.info() == {
        "name": "mom", "full_name": "Momentum", "indicator_type": "Momentum", "inputs": ["real"],
        "options": ["period"], "outputs": ["mom"], "optional_outputs": [],
        "display_groups": [{"id": "mom", "label": "MOM", "display_type": "Indicator", "outputs": ["mom"],
                            "offset": None}]}


# ---------------------------------------------------------------- ROC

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


# ---------------------------------------------------------------- ROCR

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
