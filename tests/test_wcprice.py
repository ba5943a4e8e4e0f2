"""The wcprice module: worked examples, the close doubled inside one rounding,
metadata, check order and the saved state."""
import numpy as np
import pytest

from price_transform_checks import PriceTransformChecks, a, ind, raises, state_of, worked_example


class TestPriceTransform(PriceTransformChecks):
    name = "wcprice"
    full_name = "Weighted Close Price"
    inputs = ["high", "low", "close"]
    first_line = "Calculate Weighted Close Price for multiple assets using SIMD operations"


@pytest.mark.parametrize("inputs,expected", [
    ([a(3.0), a(1.0), a(2.0)], 2.0),
    ([a(-1e308), a(0.0), a(1e308)], 2.5e307),
])
def test_worked_examples(inputs, expected):
    worked_example("wcprice", inputs, expected)


def test_wcprice_doubles_the_close_inside_one_rounding():
    # A separate doubling of 1e308 would overflow to infinity.
    out = ind.wcprice.indicator([a(-1e308, 1e308), a(0.0, 0.0), a(1e308, -1e308)], [])[0][0]
    assert out.tolist() == [2.5e307, -2.5e307]
    assert np.all(np.isfinite(out))


def test_input_count_is_checked_before_options():
    h = l = c = a(1.0, 2.0)
    raises(ValueError, "Expected 3 inputs, got 2", ind.wcprice.indicator, [h, l], [1.0])
    raises(ValueError, "Expected 0 options, got 1", ind.wcprice.indicator, [h, l, c], [1.0])
    # Counts come before the layout of the arrays.
    raises(ValueError, "Expected 0 options, got 1", ind.wcprice.indicator, [h, l, np.ones(4)[::2]], [1.0])


def test_simd_by_assets_check_order():
    x = a(1.0, 2.0, 3.0)
    wc = ind.wcprice.simd_by_assets
    raises(ValueError, "No assets provided", wc, [], [])
    raises(ValueError, "No assets provided", wc, [], [1.0])
    raises(ValueError, "SIMD by assets only supports 2, 4, 8, or 16 assets. Got 3", wc, [[x] * 3] * 3, [])
    # Every asset is counted before the options; the first bad asset is named.
    raises(ValueError, "Asset 1 expected 3 inputs, got 2", wc, [[x] * 3, [x] * 2, [x] * 3, [x] * 3], [1.0])
    # Layout only after every count check.
    raises(ValueError, "Expected 0 options, got 1", wc, [[np.ones(6)[::2]] * 3, [x] * 3], [1.0])
    raises(TypeError, "The given array is not contiguous or is misaligned.", wc,
           [[x] * 3, [x, x, np.ones(6)[::2]]], [])


def test_setstate_missing_inner_and_wrong_types():
    state = state_of("wcprice")
    raises(ValueError, "Missing 'inner' key in state", state.__setstate__, {})
    raises(ValueError, "Missing 'inner' key in state", state.__setstate__, {"INNER": "null"})
    for bad in ({"inner": None}, {"inner": 0}, {0: "null"}, ["inner", "null"], "null", None):
        with pytest.raises(TypeError, match="^argument 'state': "):
            state.__setstate__(bad)
