"""PPO: worked example, saved text, the divisor's floor and the module's
texts; the shared suite covers the rest."""
import numpy as np
import pytest

import kelvox as ke
from arrays import arr

ppo = ke.indicators.ppo


def test_worked_example_and_saved_text():
    (p, s, l), state = ppo.indicator([arr(1, 2, 3)], [1.0, 2.0], [True, True])
    assert p.tolist() == [17.391304347826097]
    assert s.tolist() == [2.0, 3.0]
    assert l.tolist() == [2.5555555555555554]
    assert state.__getstate__() == {
        "inner": '{"multipliers":[[1.0,0.0],[0.6666666666666666,0.33333333333333337]],'
        '"state":{"short_ema":3.0,"long_ema":2.5555555555555554}}'
    }
    assert state.get_info() == "PPO State - internal state for Percentage Price Oscillator"
    assert type(state).__doc__ == "PPO State wrapper for Python"


def test_divisor_floor_and_equal_whole_periods():
    # A constant zero series divides 0 by the floor: 0.
    (p,), _ = ppo.indicator([np.zeros(10)], [2.0, 4.0])
    assert p.tolist() == [0.0] * 6
    # A long EMA below zero divides by the floor: huge values.
    (p,), _ = ppo.indicator([arr(-1, -2, -3)], [1.0, 2.0])
    assert abs(p[0]) > 1e15
    # 2.2 and 2.8 both work as 2: every value 0, and the short EMA's slots
    # (from position 2) all written.
    x = np.linspace(1.0, 2.0, 10)
    (p, s), _ = ppo.indicator([x], [2.2, 2.8], [True])
    assert p.tolist() == [0.0] * 8 and len(s) == 8


def test_check_order_and_texts():
    x = np.linspace(1.0, 2.0, 30)
    with pytest.raises(ValueError, match=r"^Expected 2 options, got 1$"):
        ppo.indicator([x, x], [1.0])
    with pytest.raises(ValueError, match=r"^PPO requires 1 input arrays, got 2$"):
        ppo.indicator([x, x], [12.0, 26.0])
    with pytest.raises(ValueError, match=r"^Calculation error: Invalid options provided$"):
        ppo.indicator([x[:3]], [26.0, 12.0])
    with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
        ppo.indicator([x[:26]], [12.0, 26.0])
    for big in (float("inf"), 1e20, 2.0**64):
        with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
            ppo.indicator([x], [3.0, big])
    assert ppo.min_data([12.0, 26.0]) == 27
    assert ppo.min_data([12.9, 26.9]) == 27
    assert ppo.min_data([5.0, 1.0]) == 2
    assert ppo.min_data([1.0, 2.0**64]) == 2**64
    with pytest.raises(ValueError, match=r"^Expected 2 options, got 1$"):
        ppo.min_data([12.0])
    _, state = ppo.indicator([x], [12.0, 26.0])
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([np.zeros(0)])
    with pytest.raises(TypeError):
        ppo.simd_by_assets([[x], [x]], [12.0, 26.0])
    outs, _ = ppo.simd_by_assets([[x[:30]], [np.linspace(1, 2, 40)]], [12.0, 26.0], [True, True])
    assert [len(o) for o in outs[0]] == [4, 18, 4] and [len(o) for o in outs[1]] == [14, 28, 14]
