"""QSTICK's own worked examples, saved texts and mends; the shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox
from arrays import arr

qstick = kelvox.indicators.qstick


def test_worked_examples():
    (out,), state = qstick.indicator([arr(1, 2, 3, 4, 5), arr(2, 4, 6, 8, 10)], [2.0])
    assert out.tolist() == [2.5, 3.5, 4.5]
    assert state.__getstate__() == {
        "inner": '{"open":[4.0,5.0],"close":[8.0,10.0],"period":2,"sum":9.0,"multiplier":0.5}'}
    assert state.batch_indicator([arr(6), arr(12)])[0].tolist() == [5.5]
    assert state.__getstate__() == {
        "inner": '{"open":[5.0,6.0],"close":[10.0,12.0],"period":2,"sum":11.0,"multiplier":0.5}'}
    (one,), _ = qstick.indicator([arr(10, 11, 12, 13), arr(11, 10, 14, 13)], [3.0])
    assert one.tolist() == [0.3333333333333333]


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: qstick.indicator([arr(1, 2, 3), arr(*range(10))], [5.0]), "Indicator calculation failed: NotEnoughData"),
        (lambda: qstick.indicator([arr(1, 2, 3), arr(*range(10))], [2.0]), "Indicator calculation failed: InvalidInputs"),
        (lambda: qstick.indicator([arr(1, 2, 3), arr(1, 2, 3)], [0.5]), "Indicator calculation failed: InvalidOptions"),
        # A NaN period is refused on every path, before the lengths as in the single call.
        (lambda: qstick.indicator([arr(1, 2, 3), arr(1, 2, 3)], [math.nan]),
         "Indicator calculation failed: InvalidOptions"),
        (lambda: qstick.simd_by_assets([[arr(), arr()], [arr(), arr()]], [math.nan]),
         "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: qstick.simd_by_options([arr(1, 2, 3), arr(1, 2, 3)], [[2.0], [math.nan]]),
         "SIMD by options calculation failed: InvalidOptions"),
        (lambda: qstick.simd_by_assets([[np.ones(20), np.ones(20)], [np.ones(10), np.ones(10)]], [14.0]),
         "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: qstick.simd_by_options([np.ones(20), np.ones(20)], [[2.0], [0.0]]),
         "SIMD by options calculation failed: InvalidOptions"),
        (lambda: qstick.simd_by_options([np.ones(5), np.ones(5)], [[2.0], [20.0]]),
         "SIMD by options calculation failed: NotEnoughData"),
    ],
)
def test_errors(call, message):
    with pytest.raises(RuntimeError) as e:
        call()
    assert str(e.value) == message


def test_lanes_and_min_data():
    x = np.linspace(1.0, 3.0, 20)
    outs, states = qstick.simd_by_options([x, x * 1.1], [[2.0], [5.0]])
    assert [len(o[0]) for o in outs] == [18, 15]
    assert [s.__getstate__()["inner"].count('"period":') for s in states] == [1, 1]
    assert qstick.min_data([14.0]) == 15 and qstick.min_data([14.9]) == 15
    assert qstick.min_data([0.0]) == 1 and qstick.min_data([-3.0]) == 1 and qstick.min_data([math.inf]) == 2 ** 64


def test_saved_state_readers():
    _, state = qstick.indicator([np.arange(30.0), np.arange(30.0) + 1], [14.0])
    before = state.__getstate__()
    bad = [
        ("{}", "missing field `open`"),
        ('[[4],[8],1,4.0]', "invalid length 4, expected struct IndicatorState with 5 elements"),
        ('{"open":[4,5],"close":[8],"period":2,"sum":9,"multiplier":0.5}', "expected close with 2 elements"),
        ('{"open":[],"close":[],"period":0,"sum":0,"multiplier":1}', "period >= 1"),
        ('{"open":[4,5],"close":[8,10],"period":2.0,"sum":9,"multiplier":0.5}', "invalid type"),
    ]
    for text, words in bad:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": text})
        assert str(e.value).startswith("Deserialization failed: ") and words in str(e.value), str(e.value)
        assert state.__getstate__() == before
    state.__setstate__({"inner": '[[4,5],[8,10],2,9,0.5]'})
    assert state.batch_indicator([arr(6), arr(12)])[0].tolist() == [5.5]
