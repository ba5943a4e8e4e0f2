"""DPO's own worked examples, saved texts and mends; the shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox
from arrays import arr

dpo = kelvox.indicators.dpo


def test_worked_examples():
    x = arr(1, 2, 3, 4, 5, 6)
    (out,), state = dpo.indicator([x], [4.0])
    assert out.tolist() == [-1.5, -1.5]
    (out, sma), _ = dpo.indicator([x], [4.0], [True])
    assert sma.tolist() == [3.5, 4.5]
    assert state.__getstate__() == {
        "inner": '{"real":[3.0,4.0,5.0,6.0],"multiplier":0.25,"sum":18.0,"dpo_period":3,"period":4}'}
    assert [a.tolist() for a in state.batch_indicator([arr(7)], [True])] == [[-1.5], [5.5]]
    # Period 1: the carried sum keeps the error of earlier additions.
    (d, s), _ = dpo.indicator([arr(1e16, 1)], [1.0], [True])
    assert (d.tolist(), s.tolist()) == ([1e16], [0.0])
    # Every lane path gives the single-series values, the mean included.
    outs, states = dpo.simd_by_options([x], [[4.0], [2.0]], [True])
    assert [a.tolist() for a in outs[0]] == [[-1.5, -1.5], [3.5, 4.5]]
    assert states[0].__getstate__()["inner"] == (
        '{"real":[3.0,4.0,5.0,6.0],"multiplier":0.25,"sum":18.0,"dpo_period":3,"period":4}')


@pytest.mark.parametrize("period, shift", [(1.0, 1), (2.0, 2), (3.0, 2), (20.7, 11)])
def test_shift(period, shift):
    _, state = dpo.indicator([np.arange(40.0)], [period])
    assert f'"dpo_period":{shift},' in state.__getstate__()["inner"]


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: dpo.indicator([np.arange(5.0)], [0.5]), "Indicator calculation failed: InvalidOptions"),
        # A NaN period would place the first price term before the series: refused on every path.
        (lambda: dpo.indicator([np.arange(5.0)], [math.nan]), "Indicator calculation failed: InvalidOptions"),
        (lambda: dpo.simd_by_assets([[np.arange(5.0)]] * 2, [math.nan]),
         "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: dpo.simd_by_options([np.arange(5.0)], [[2.0], [math.nan]]),
         "SIMD by options calculation failed: InvalidOptions"),
        (lambda: dpo.simd_by_assets([[np.arange(5.0)], [arr()]], [0.5]),
         "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: dpo.simd_by_options([np.arange(5.0)], [[0.5], [10.0]]),
         "SIMD by options calculation failed: NotEnoughData"),
        (lambda: dpo.simd_by_assets([[np.arange(5.0)]] * 2, [math.inf]),
         "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: dpo.indicator([np.arange(4.0)], [4.0]), "Indicator calculation failed: NotEnoughData"),
    ],
)
def test_errors(call, message):
    with pytest.raises(RuntimeError) as e:
        call()
    assert str(e.value) == message


def test_min_data_and_saved_state_readers():
    assert dpo.min_data([20.0]) == 21 and dpo.min_data([20.9]) == 21
    assert dpo.min_data([0.0]) == 1 and dpo.min_data([-5.0]) == 1
    _, state = dpo.indicator([np.arange(30.0)], [10.0])
    before = state.__getstate__()
    bad = [
        ("{}", "missing field `real`"),
        ('{"real":[3,4,5,6],"multiplier":0.25,"sum":18,"dpo_period":5,"period":4}', "dpo_period"),
        ('{"real":[3,4,5],"multiplier":0.25,"sum":18,"dpo_period":3,"period":4}', "expected real with 4 elements"),
        ('{"real":[],"multiplier":1,"sum":0,"dpo_period":1,"period":0}', "period >= 1"),
        ('{"real":[3,4,5,6],"multiplier":0.5,"sum":18,"dpo_period":3,"period":4}',
         "invalid value: floating point `0.5`, expected multiplier equal to 0.25"),
        ('[[3,4,5,6],0.25,18,3]', "invalid length 4, expected struct IndicatorState with 5 elements"),
    ]
    for text, words in bad:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": text})
        assert str(e.value).startswith("Deserialization failed: ") and words in str(e.value), str(e.value)
        assert state.__getstate__() == before
    state.__setstate__({"inner": '[[3,4,5,6],0.25,18,3,4]'})
    assert state.batch_indicator([arr(7)])[0].tolist() == [-1.5]
