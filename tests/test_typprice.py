"""The typprice module: worked examples, its multiplier, metadata, check order
and the saved state."""
import pytest

from price_transform_checks import PriceTransformChecks, a, ind, raises, worked_example


class TestPriceTransform(PriceTransformChecks):
    name = "typprice"
    full_name = "Typical Price"
    inputs = ["high", "low", "close"]
    first_line = "Calculate Typical Price for multiple assets using SIMD operations"


@pytest.mark.parametrize("inputs,expected", [
    ([a(3.0), a(1.0), a(2.0)], 2.0),
    ([a(1.0), a(2.0), a(4.0)], 2.333333333333333),
])
def test_worked_examples(inputs, expected):
    worked_example("typprice", inputs, expected)


def test_typprice_multiplies_by_the_nearest_double_to_a_third():
    out = ind.typprice.indicator([a(1.0), a(2.0), a(4.0)], [])[0][0]
    assert out[0] != 7.0 / 3.0  # 2.3333333333333335: dividing by 3 rounds differently
    assert out[0] == 7.0 * 0.3333333333333333


def test_input_count_is_checked_before_options():
    h = l = c = a(1.0, 2.0)
    raises(ValueError, "Expected 0 options, got 2", ind.typprice.indicator, [h, l, c], [1.0, 2.0])
