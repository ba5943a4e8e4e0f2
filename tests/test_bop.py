"""BOP's own worked examples and quirks; the shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox
from arrays import arr

bop = kelvox.indicators.bop
EPS = 2.220446049250313e-16


@pytest.mark.parametrize(
    "o, h, l, c, expected",
    [
        (10, 11, 9, 10.5, 0.25),
        (10, 10, 10, 10.5, 2251799813685248.0),  # flat bar: the range is floored at the epsilon
        (10, 10, 10, 10, 0.0),
        (1, 1, 3, 2, 4503599627370496.0),  # inverted bar: a negative range takes the epsilon too
        (1, math.nan, 3, 2, 1 / EPS),  # a NaN range takes the epsilon
        (math.nan, 11, 9, 10, math.nan),
    ],
)
def test_bars(o, h, l, c, expected):
    (out,), state = bop.indicator([arr(o), arr(h), arr(l), arr(c)], [])
    assert out.tolist() == [expected] or (math.isnan(expected) and math.isnan(out[0]))
    (more,) = state.batch_indicator([arr(o), arr(h), arr(l), arr(c)])
    np.testing.assert_array_equal(more, out)


def test_state_and_messages():
    x = np.linspace(1.0, 2.0, 10)
    (_,), state = bop.indicator([x, x + 1, x - 1, x], [])
    assert state.__getstate__() == {"inner": "null"}
    state.__setstate__({"inner": " \tnull\n"})
    for bad in ("", "{}", "[]", "0", "nul", "null x"):
        with pytest.raises(RuntimeError, match=r"^Deserialization failed: "):
            state.__setstate__({"inner": bad})
    with pytest.raises(RuntimeError, match=r"expected unit struct IndicatorState"):
        state.__setstate__({"inner": "{}"})
    assert bop.min_data([]) == 1 and bop.min_data([14.0, 3.0]) == 1
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        bop.indicator([arr()] * 4, [])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidInputs$"):
        bop.indicator([arr(1, 2, 3, 4, 5), arr(1, 2, 3, 4, 5), arr(1, 2, 3, 4, 5), arr(1, 2, 3, 4)], [])
    with pytest.raises(ValueError, match=r"^Expected 0 options, got 1$"):
        bop.indicator([x, x, x, x], [14.0])
    outs, states = bop.simd_by_assets([[x] * 4, [x[:3]] * 4], [])
    assert [len(o[0]) for o in outs] == [10, 3] and len(states) == 2
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        bop.simd_by_assets([[x] * 4, [arr()] * 4], [])
    assert bop.simd_by_assets.__doc__.startswith("Calculate BOP (Balance of Power) for multiple assets")
    assert not hasattr(bop, "simd_by_options")
