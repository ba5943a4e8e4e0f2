"""TR: worked example, saved texts, module texts and its lanes; the shared
suite covers the rest."""
import numpy as np
import pytest

from true_range_checks import NAN, C, H, L, arr, bars, tr


def test_tr_worked_example_and_saved_text():
    (t,), state = tr.indicator([H[:3], L[:3], C[:3]], [])
    assert t.tolist() == [3.0, 1.0]
    assert state.__getstate__() == {"inner": '{"prev_close":10.5}'}
    (more,) = state.batch_indicator([arr(11), arr(10), arr(10)], [True])
    assert more.tolist() == [1.0]
    state.__setstate__({"inner": "[4.5]"})
    assert state.__getstate__() == {"inner": '{"prev_close":4.5}'}
    with pytest.raises(RuntimeError) as err:
        state.__setstate__({"inner": "[]"})
    assert str(err.value).startswith(
        "Deserialization failed: invalid length 0, expected struct IndicatorState with 1 element")
    with pytest.raises(RuntimeError, match=r"^Deserialization failed: trailing characters"):
        state.__setstate__({"inner": "[1.0,2.0]"})


def test_tr_options_min_data_and_texts():
    for call in (lambda: tr.indicator([H, L, C], [14.0]), lambda: tr.simd_by_assets([[H, L, C]] * 2, [14.0])):
        with pytest.raises(ValueError, match=r"^Expected 0 options, got 1$"):
            call()
    for opts in ([], [5, 6], [NAN]):
        assert tr.min_data(opts) == 2
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        tr.indicator([H[:1], L[:1], C[:1]], [])
    assert not hasattr(tr, "simd_by_options")
    assert tr.indicator.__doc__ is None or tr.indicator.__doc__ == ""
    assert tr.simd_by_assets.__doc__.startswith("Calculate TR (True Range) for multiple assets")
    assert tr.info() == {
        "name": "tr", "full_name": "True Range", "indicator_type": "Volatility",
        "inputs": ["high", "low", "close"], "options": [], "outputs": ["tr"], "optional_outputs": [],
        "display_groups": [{"id": "tr", "label": "True Range", "display_type": "Indicator", "outputs": ["tr"],
                            "offset": None}]}


def test_tr_over_assets():
    a, b, c2, d = bars(10, 1), bars(3, 2), bars(2, 3), bars(1, 4)
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        tr.simd_by_assets([a, b, a, d], [])
    outs, states = tr.simd_by_assets([a, b, a, c2], [])
    assert [len(o[0]) for o in outs] == [9, 2, 9, 1]
    for k, x in enumerate((a, b, a, c2)):
        (single,), st = tr.indicator(x, [])
        np.testing.assert_array_equal(outs[k][0], single)
        assert states[k].__getstate__() == st.__getstate__()
