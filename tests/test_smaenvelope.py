"""The SMA envelope's own worked examples, saved texts and mends; the shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr

env = kelvox.indicators.smaenvelope

TEXT = '{"real":[4.0,5.0],"sum":9.0,"period":2,"multipliers":[0.5,0.5]}'


def test_worked_example_state_and_continuation():
    (lower, middle, upper), state = env.indicator([arr(1, 2, 3, 4, 5)], [2.0, 50.0])
    assert middle.tolist() == [2.5, 3.5, 4.5]
    assert lower.tolist() == [1.25, 1.75, 2.25] and upper.tolist() == [3.75, 5.25, 6.75]
    assert state.__getstate__() == {"inner": TEXT}
    assert repr(state) == "SmaEnvelopeState(internal)"
    assert state.get_info() == "SMA Envelope State - internal state for SMA Envelope"
    assert type(state).__doc__ == "SMA Envelope State wrapper for Python"
    assert [a.tolist() for a in state.batch_indicator([arr(6)])] == [[2.75], [5.5], [8.25]]
    # The lane paths, with series of other lengths and another option set beside them.
    outs, states = env.simd_by_assets([[arr(1, 2, 3, 4, 5)], [arr(10, 20, 30)]], [2.0, 50.0])
    assert [a.tolist() for a in outs[0]] == [[1.25, 1.75, 2.25], [2.5, 3.5, 4.5], [3.75, 5.25, 6.75]]
    assert [a.tolist() for a in outs[1]] == [[12.5], [25.0], [37.5]]
    assert states[0].__getstate__() == {"inner": TEXT}
    assert states[1].__getstate__() == {"inner": '{"real":[20.0,30.0],"sum":50.0,"period":2,"multipliers":[0.5,0.5]}'}
    outs, states = env.simd_by_options([arr(1, 2, 3, 4, 5)], [[2.0, 50.0], [4.0, 100.0]])
    assert [a.tolist() for a in outs[1]] == [[0.0], [3.5], [7.0]]
    assert states[0].__getstate__() == {"inner": TEXT}
    assert states[1].__getstate__() == {"inner": '{"real":[2.0,3.0,4.0,5.0],"sum":14.0,"period":4,"multipliers":[0.25,1.0]}'}


@pytest.mark.parametrize(
    "call, exc, message",
    [
        (lambda: env.indicator([arr(1), arr(2)], [2.0, 5.0]), ValueError, "SmaEnvelope requires 1 input arrays, got 2"),
        (lambda: env.indicator([arr(1, 2, 3)], [0.0, 5.0]), ValueError, "Invalid options: period >= 1, percentage > 0"),
        (lambda: env.indicator([arr(1, 2, 3)], [2.0, math.nan]), ValueError,
         "Invalid options: period >= 1, percentage > 0"),
        (lambda: env.indicator([arr(1, 2)], [2.0, 5.0]), RuntimeError,
         "SmaEnvelope calculation error: Not enough data input parameter"),
        (lambda: env.simd_by_assets([[arr(1, 2, 3)]] * 2, [0.0, 5.0]), RuntimeError,
         "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: env.simd_by_assets([[arr(*range(10))]] * 2, [20.0, 0.0]), RuntimeError,
         "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: env.simd_by_assets([[arr(*range(10))]] * 2, [2.0, 0.0]), RuntimeError,
         "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: env.simd_by_assets([[arr(*range(10))]] * 2, [math.inf, 5.0]), RuntimeError,
         "SIMD by assets calculation failed: NotEnoughData"),
        # NaN options are refused on the lane paths too, as by indicator.
        (lambda: env.simd_by_assets([[arr(*range(10))]] * 2, [math.nan, 5.0]), RuntimeError,
         "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: env.simd_by_assets([[arr(*range(10))]] * 2, [2.0, math.nan]), RuntimeError,
         "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: env.simd_by_options([arr(*range(10))], [[2.0, 5.0], [math.nan, 5.0]]), RuntimeError,
         "SIMD by options calculation failed: InvalidOptions"),
        (lambda: env.simd_by_options([arr(*range(5))], [[2.0, 50.0], [0.0, 50.0]]), RuntimeError,
         "SIMD by options calculation failed: InvalidOptions"),
        (lambda: env.simd_by_options([arr(1, 2)], [[2.0, 50.0], [0.0, 50.0]]), RuntimeError,
         "SIMD by options calculation failed: NotEnoughData"),
        (lambda: env.simd_by_assets([[arr(1)], [arr(1), arr(2)]], [2.0, 5.0]), ValueError,
         "Asset 1 expected 1 inputs, got 2"),
        (lambda: env.min_data([14.0]), ValueError, "Expected 2 options, got 1"),
    ],
)
def test_messages(call, exc, message):
    with pytest.raises(exc) as e:
        call()
    assert str(e.value) == message


def test_min_data():
    assert env.min_data([14.0, 2.5]) == 15
    assert env.min_data([math.nan, 2.5]) == 1 and env.min_data([math.inf, 1.0]) == 2 ** 64


def test_saved_state_readers():
    _, state = env.indicator([np.arange(30.0)], [7.0, 3.0])
    for form in ('[[4,5],9,2,[0.5,0.5]]', '{"multipliers":[0.5,0.5],"x":{"a":[1]},"period":2,"sum":9,"real":[4,5]}'):
        state.__setstate__({"inner": form})
        assert state.__getstate__() == {"inner": TEXT}
    bad = [
        ('[[4,5],9,2]', "invalid length 3, expected struct IndicatorState with 4 elements"),
        (TEXT.replace('"period":2', '"period":2.0'), "invalid type"),
        (TEXT.replace('"period":2', '"period":-2'), "invalid"),
        (TEXT.replace('"sum":9.0', '"sum":null'), "invalid type: null"),
        (TEXT.replace('[0.5,0.5]', '[0.5]'), "expected a tuple of size 2"),
        (TEXT.replace('[0.5,0.5]', '[0.5,0.5,1]'), "trailing"),
        (TEXT.replace('"real":[4.0,5.0]', '"real":[4.0]'), "invalid length 1, expected real with 2 elements"),
        ('{"real":[],"sum":0.0,"period":0,"multipliers":[1.0,1.0]}', "period >= 1"),
    ]
    for form, words in bad:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": form})
        assert str(e.value).startswith("Deserialization error: ") and words in str(e.value), (form, str(e.value))
        assert state.__getstate__() == {"inner": TEXT}
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([arr()])


def test_restored_band_fraction_of_the_tiniest_percentage():
    """A percentage above 0 so small that its hundredth underflows leaves a
    fraction of +0.0: that state restores; below it nothing does."""
    (lower, middle, upper), state = env.indicator([np.arange(10.0)], [3.0, 5e-324])
    assert lower.tolist() == middle.tolist() == upper.tolist()
    text = state.__getstate__()
    assert json.loads(text["inner"])["multipliers"] == [0.3333333333333333, 0.0]
    state.__setstate__(text)
    assert state.__getstate__() == text
    for band in ("-0.0", "-1e-300"):
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": text["inner"].replace("0.3333333333333333,0.0]", f"0.3333333333333333,{band}]")})
        assert str(e.value) == f"Deserialization error: invalid value: floating point `{band}`, expected multipliers[1] >= 0.0"
        assert state.__getstate__() == text
