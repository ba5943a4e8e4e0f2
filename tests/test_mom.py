"""MOM: worked example, saved texts, module texts and the mends; the shared
suite covers the rest."""
import pytest

from lag_checks import INF, NAN, LagWindowChecks, arr, mom, walk


class TestLagWindow(LagWindowChecks):
    mod, restore_prefix, continued = mom, "Deserialization failed: ", 3.0
    short_error, short_message = RuntimeError, r"^Indicator calculation failed: NotEnoughData$"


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


def test_mom_info():
    assert mom.info() == {
        "name": "mom", "full_name": "Momentum", "indicator_type": "Momentum", "inputs": ["real"],
        "options": ["period"], "outputs": ["mom"], "optional_outputs": [],
        "display_groups": [{"id": "mom", "label": "MOM", "display_type": "Indicator", "outputs": ["mom"],
                            "offset": None}]}
