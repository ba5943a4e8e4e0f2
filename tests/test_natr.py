"""NATR: worked example, saved texts, module texts, the lanes and the mends;
the shared suite covers the rest."""
import numpy as np
import pytest

from true_range_checks import INF, NAN, SAVED, C, H, L, arr, atr, bars, natr


def test_natr_worked_example_and_selection():
    outs, state = natr.indicator([H, L, C], [3.0], [True, True])
    assert [o.tolist() for o in outs] == [[19.444444444444443, 18.686868686868685],
                                          [2.333333333333333, 2.0555555555555554], [3.0, 1.0, 3.0, 1.5]]
    assert state.__getstate__() == {"inner": SAVED}
    assert type(state).__doc__ is None
    assert not hasattr(state, "get_info")
    assert repr(state).startswith("<kelvox.indicators.natr.NatrState object at ")
    shapes = {None: [2], (True,): [2, 2], (False, True): [2, 4], (True, True): [2, 2, 4], (): [2]}
    for sel, lengths in shapes.items():
        assert [len(o) for o in natr.indicator([H, L, C], [3.0], None if sel is None else list(sel))[0]] == lengths
    more = state.batch_indicator([arr(11), arr(10), arr(10.5)], [False, True])
    assert [len(o) for o in more] == [1, 1] and more[1].tolist() == [1.0]


def test_natr_is_atr_over_close():
    h, l, c = bars(80, 5)
    c[50] = 0.0
    (n, a), _ = natr.indicator([h, l, c], [14.0], [True])
    (a_only,), _ = atr.indicator([h, l, c], [14.0])
    np.testing.assert_array_equal(a, a_only)
    with np.errstate(divide="ignore"):
        np.testing.assert_array_equal(n, (a / c[14:]) * 100.0)
    assert np.isinf(n[50 - 14]) and np.isfinite(n[51 - 14])


def test_natr_messages_and_min_data():
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        natr.indicator([H, L, C], [14.0])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
        natr.indicator([H, L, C], [NAN])
    assert natr.min_data([14, 99]) == 15
    assert natr.min_data([INF]) == 2 ** 64
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        natr.min_data([])
    assert natr.simd_by_assets.__text_signature__ == "(inputs, options, optional_outputs)"
    assert natr.info()["display_groups"] == [
        {"id": "natr", "label": "NATR", "display_type": "Indicator", "outputs": ["natr"], "offset": None},
        {"id": "atr_tr", "label": "True Range", "display_type": "Indicator", "outputs": ["atr", "tr"],
         "offset": None}]
    assert natr.info()["full_name"] == "Normalized Average True Range"
    assert natr.info()["optional_outputs"] == ["atr", "tr"]


def test_natr_huge_periods_are_not_enough_data_in_option_lanes():
    for p in (INF, 2.0 ** 64, 1e300):
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
            natr.simd_by_options([H, L, C], [[3.0], [p]])


def test_natr_lane_scheduling_example():
    # An asset of exactly P + 1 bars beside a long one yields one value.
    short = bars(15, 20)
    outs, _ = natr.simd_by_assets([bars(100, 21), short], [14.0], [True, True])
    assert [len(o) for o in outs[1]] == [1, 1, 14]


def test_natr_lane_check_order():
    x = bars(30, 4)
    short_close = [x[0], x[1], x[2][:-1]]
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidInputs$"):
        natr.simd_by_assets([x, short_close], [0.5], None)
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        natr.simd_by_assets([x, x], [NAN], None)
