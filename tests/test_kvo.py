"""KVO: the worked examples, the saved text and the module's texts; the
shared suite covers the rest."""
import numpy as np
import pytest

import kelvox as ke
from arrays import arr

kvo = ke.indicators.kvo


def test_worked_example_and_saved_text():
    h, l, c, v = arr(10, 11, 12, 11), arr(9, 9.5, 10, 10), arr(9.5, 10.5, 11.5, 10.5), arr(1, 2, 3, 4)
    (k, s, lo), state = kvo.indicator([h, l, c, v], [1.0, 2.0], [True, True])
    assert k.tolist() == [-2.2222222222222143, -56.29629629629632]
    assert s.tolist() == [39.99999999999999, 33.33333333333335, -133.33333333333334]
    assert lo.tolist() == [35.555555555555564, -77.03703703703702]
    assert state.__getstate__() == {
        "inner": '{"state":{"short_ema":-133.33333333333334,"long_ema":-77.03703703703702,"cm":3.0,"trend":-1.0,'
        '"prev_hlc":31.5,"prev_high":11.0,"prev_low":10.0},'
        '"multipliers":[[1.0,0.0],[0.6666666666666666,0.33333333333333337]]}'
    }


def test_bars_without_direction():
    bars = [np.full(4, 10.0), np.full(4, 9.0), np.full(4, 9.5), np.ones(4)]
    (k,), state = kvo.indicator(bars, [1.0, 2.0])
    assert k.tolist() == [66.66666666666667, 0.0]
    inner = state.__getstate__()["inner"]
    assert '"cm":3.0,"trend":-2.0' in inner


def test_check_order_and_texts():
    x = np.linspace(1.0, 2.0, 10)
    with pytest.raises(ValueError, match=r"^Expected 4 inputs, got 1$"):
        kvo.indicator([x], [2.0, 5.0])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
        kvo.indicator([x[:3]] * 4, [0.5, 5.0])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidInputs$"):
        kvo.indicator([x, x, x[:9], x], [2.0, 5.0])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        kvo.indicator([x] * 4, [2.0, 2.0**64])
    assert kvo.min_data([34.0, 55.0]) == 56
    assert kvo.min_data([1.0, 2.0**64]) == 2**64
    _, state = kvo.indicator([x] * 4, [2.0, 5.0])
    before = state.__getstate__()
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidInputs$"):
        state.batch_indicator([x[:3], x[:3], x[:3], x[:2]])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        state.batch_indicator([x[:0]] * 4)
    assert state.__getstate__() == before
    info = kvo.info()
    assert info["display_groups"][1]["label"] == "Volume Force EMAs"
