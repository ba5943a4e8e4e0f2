"""The avgprice module: a worked example, metadata, check order and the saved
state."""
import numpy as np
import pytest

from price_transform_checks import PriceTransformChecks, a, ind, raises, worked_example


class TestPriceTransform(PriceTransformChecks):
    name = "avgprice"
    full_name = "Average Price"
    inputs = ["open", "high", "low", "close"]
    first_line = "Calculate AVGPRICE (Average Price) for multiple assets using SIMD operations"


@pytest.mark.parametrize("inputs,expected", [([a(1.0), a(4.0), a(0.5), a(2.0)], 1.875)])
def test_worked_examples(inputs, expected):
    worked_example("avgprice", inputs, expected)


def test_input_count_is_checked_before_options():
    o = h = l = a(1.0, 2.0)
    raises(ValueError, "Expected 4 inputs, got 3", ind.avgprice.indicator, [o, h, l], [])
    raises(ValueError, "Expected 4 inputs, got 3", ind.avgprice.indicator, [o, h, l], [1.0])


def test_avgprice_state_batch_errors():
    _, state = ind.avgprice.indicator([a(1.0)] * 4, [])
    raises(ValueError, "Expected 4 inputs, got 2", state.batch_indicator, [a(1.0), a(2.0)])
    raises(RuntimeError, "Indicator calculation failed: NotEnoughData", state.batch_indicator, [np.empty(0)] * 4)


def test_simd_by_assets_check_order():
    x = a(1.0, 2.0, 3.0)
    av = ind.avgprice.simd_by_assets
    raises(ValueError, "SIMD by assets only supports 2, 4, 8, or 16 assets. Got 1", av, [[x] * 4], [])
    # Every asset is counted before the options; the first bad asset is named.
    raises(ValueError, "Asset 1 expected 4 inputs, got 3", av, [[x] * 4, [x] * 3, [x] * 5, [x]], [1.0])
    raises(ValueError, "Expected 0 options, got 1", av, [[x] * 4] * 2, [1.0])
