"""The medprice module: a worked example, metadata, check order and the saved
state."""
import pytest

from price_transform_checks import PriceTransformChecks, a, ind, raises, worked_example


class TestPriceTransform(PriceTransformChecks):
    name = "medprice"
    full_name = "Median Price"
    inputs = ["high", "low"]
    first_line = "Calculate MEDPRICE for multiple assets using SIMD operations"


@pytest.mark.parametrize("inputs,expected", [([a(3.0), a(2.0)], 2.5)])
def test_worked_examples(inputs, expected):
    worked_example("medprice", inputs, expected)


def test_input_count_is_checked_before_options():
    h = l = a(1.0, 2.0)
    raises(ValueError, "Expected 0 options, got 1", ind.medprice.indicator, [h, l], [14.0])
