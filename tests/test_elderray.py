"""Elder-ray's own worked examples, saved texts and messages; the shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox
from arrays import arr

er = kelvox.indicators.elderray


def test_worked_examples():
    outs, state = er.indicator([arr(5, 6), arr(3, 4), arr(4, 5)], [1.0], [True])
    assert [o.tolist() for o in outs] == [[1.0], [-1.0], [5.0]]
    assert state.__getstate__() == {"inner": '{"multipliers":[1.0,0.0],"ema":5.0}'}
    assert repr(state) == "ElderRayState(internal)"
    assert state.get_info() == "Elder-ray State - internal state for Elder-ray"
    assert type(state).__doc__ == "Elder-ray State wrapper for Python"
    _, s2 = er.indicator([np.arange(5.0, 9.0), np.arange(3.0, 7.0), np.arange(4.0, 8.0)], [2.9])
    assert s2.__getstate__()["inner"].startswith('{"multipliers":[0.6666666666666666,0.33333333333333337],')
    for sel, n in [(None, 2), ([], 2), ([False], 2), ([True, False], 3)]:
        assert len(er.indicator([np.ones(15)] * 3, [14.0], sel)[0]) == n


@pytest.mark.parametrize(
    "call, exc, message",
    [
        (lambda: er.indicator([np.ones(14)] * 3, [14.0]), RuntimeError,
         "ElderRay calculation error: Not enough data input parameter"),
        (lambda: er.indicator([np.ones(20)] * 3, [0.5]), ValueError, "Invalid options: period >= 1"),
        (lambda: er.indicator([np.ones(20)] * 3, [math.nan]), ValueError, "Invalid options: period >= 1"),
        (lambda: er.indicator([np.ones(20)] * 3, [math.inf]), RuntimeError,
         "ElderRay calculation error: Not enough data input parameter"),
        (lambda: er.indicator([np.ones(3), np.ones(20), np.ones(2)], [5.0]), RuntimeError,
         "ElderRay calculation error: Not enough data input parameter"),
        (lambda: er.indicator([np.ones(20)] * 2, [5.0]), ValueError, "ElderRay requires 3 input arrays, got 2"),
        (lambda: er.simd_by_assets([[np.ones(20)] * 3] * 2, [0.5]), RuntimeError,
         "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: er.simd_by_assets([[arr()] * 3, [np.ones(20)] * 3], [0.5]), RuntimeError,
         "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: er.simd_by_assets([[np.ones(20)] * 3] * 2, [math.nan]), RuntimeError,
         "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: er.simd_by_options([np.ones(20)] * 3, [[3.0], [math.nan]]), RuntimeError,
         "SIMD by options calculation failed: InvalidOptions"),
        (lambda: er.simd_by_options([np.ones(20)] * 2, [[3.0], [4.0]]), ValueError, "Expected 3 inputs, got 2"),
        (lambda: er.simd_by_options([np.ones(20)] * 3, [[14.0, 2.0], [4.0]]), ValueError,
         "Option set 0 expected 1 values, got 2"),
        (lambda: er.min_data([]), ValueError, "Expected 1 options, got 0"),
    ],
)
def test_messages(call, exc, message):
    with pytest.raises(exc) as e:
        call()
    assert str(e.value) == message


def test_min_data_and_readers():
    assert er.min_data([14.0]) == 15 and er.min_data([14.9]) == 15 and er.min_data([0.0]) == 1 and er.min_data([-3]) == 1
    _, state = er.indicator([np.arange(30.0)] * 3, [5.0])
    before = state.__getstate__()
    for text, words in [("{}", "missing field `multipliers`"), ('{"multipliers":[0.5],"ema":1}', "tuple of size 2"),
                        ('{"multipliers":[0.5,0.5],"ema":null}', "null"), ("[[0.5,0.5]]", "invalid length 1")]:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": text})
        assert str(e.value).startswith("Deserialization error: ") and words in str(e.value), str(e.value)
        assert state.__getstate__() == before
    state.__setstate__({"inner": '[[0.5,0.5],4]'})
    assert [o.tolist() for o in state.batch_indicator([arr(7), arr(5), arr(6)], [True])] == [[2.0], [0.0], [5.0]]
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([arr(), arr(), arr()])
