"""VWMA's own worked examples, saved texts and mends; the shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr

vwma = kelvox.indicators.vwma


def test_worked_example_state_and_continuation():
    close, volume = arr(1, 2, 3, 4, 5), arr(1, 2, 1, 2, 0)
    (out,), state = vwma.indicator([close, volume], [2.0])
    assert out.tolist() == [7 / 3, 11 / 3, 4.0]
    assert state.__getstate__() == {
        "inner": '{"close":[4.0,5.0],"volume":[2.0,0.0],"state":{"sum":8.0,"vol_sum":2.0},"period":2}'}
    # A window whose volume sum is exactly zero gives 0.0 whatever the closes are.
    (more,) = state.batch_indicator([arr(7, 9), arr(0, 3)])
    assert more.tolist() == [0.0, 9.0]
    (whole,), _ = vwma.indicator([arr(1, 2, 3, 4, 5, 7, 9), arr(1, 2, 1, 2, 0, 0, 3)], [2.0])
    assert whole.tolist()[-2:] == [0.0, 9.0]


def test_all_zero_volume_lane_beside_others():
    x = np.linspace(10.0, 20.0, 30)
    outs, states = vwma.simd_by_assets([[x, np.zeros(30)], [x, np.ones(30)]], [5.0])
    assert outs[0][0].tolist() == [0.0] * 25 and not np.signbit(outs[0][0]).any()
    np.testing.assert_array_equal(outs[1][0], vwma.indicator([x, np.ones(30)], [5.0])[0][0])
    outs, _ = vwma.simd_by_options([x, np.ones(30)], [[2.0], [5.0]])
    assert [len(o[0]) for o in outs] == [28, 25]


@pytest.mark.parametrize("opts, expected", [([14], 15), ([14.9], 15), ([-3], 1), ([math.nan], 1),
                                            ([math.inf], 2 ** 64)])
def test_min_data(opts, expected):
    assert vwma.min_data(opts) == expected


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: vwma.indicator([arr(*range(20)), arr(*range(19))], [3.0]),
         "Indicator calculation failed: InvalidInputs"),
        (lambda: vwma.indicator([arr(*range(10)), arr(*range(9))], [10.0]),
         "Indicator calculation failed: NotEnoughData"),
        (lambda: vwma.indicator([arr(*range(14)), arr(*range(14))], [14.0]),
         "Indicator calculation failed: NotEnoughData"),
        (lambda: vwma.indicator([arr(*range(20)), arr(*range(20))], [0.5]),
         "Indicator calculation failed: InvalidOptions"),
        # A NaN period is a caller's mistake on every path.
        (lambda: vwma.indicator([arr(*range(20)), arr(*range(20))], [math.nan]),
         "Indicator calculation failed: InvalidOptions"),
        (lambda: vwma.simd_by_assets([[arr(1, 2), arr(1, 2)]] * 2, [math.nan]),
         "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: vwma.simd_by_options([arr(1, 2), arr(1, 2)], [[1.0], [math.nan]]),
         "SIMD by options calculation failed: InvalidOptions"),
        (lambda: vwma.simd_by_assets([[arr(1, 2), arr(1, 2)], [arr(), arr()]], [0.5]),
         "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: vwma.simd_by_assets([[arr(1, 2), arr(1)], [arr(1), arr(1)]], [3.0]),
         "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: vwma.simd_by_assets([[arr(1, 2, 3), arr(1)], [arr(1), arr(1)]], [1.0]),
         "SIMD by assets calculation failed: InvalidInputs"),
        (lambda: vwma.simd_by_options([arr(*range(10)), arr(*range(10))], [[5.0], [10.0]]),
         "SIMD by options calculation failed: NotEnoughData"),
        (lambda: vwma.simd_by_options([arr(*range(20)), arr(*range(20))], [[0.5], [10.0]]),
         "SIMD by options calculation failed: InvalidOptions"),
        (lambda: vwma.simd_by_options([arr(*range(5)), arr(*range(5))], [[0.5], [10.0]]),
         "SIMD by options calculation failed: NotEnoughData"),
        (lambda: vwma.simd_by_assets([[arr(1, 2), arr(1, 2)]] * 2, [math.inf]),
         "SIMD by assets calculation failed: NotEnoughData"),
    ],
)
def test_error_order(call, message):
    with pytest.raises(RuntimeError) as e:
        call()
    assert str(e.value) == message


def test_saved_state_readers():
    text = '{"close":[4.0,5.0],"volume":[2.0,0.0],"state":{"sum":8.0,"vol_sum":2.0},"period":2}'
    _, state = vwma.indicator([np.arange(30.0), np.ones(30)], [14.0])
    # Array forms, keys in another order, unknown keys; a period-2 state replaces a period-14 one.
    for form in ('[[4,5],[2,0],[8,2],2]', '{"period":2,"x":[{}],"state":[8,2],"volume":[2,0],"close":[4,5]}'):
        state.__setstate__({"inner": form})
        assert state.__getstate__() == {"inner": text}
    bad = [
        ('{"close":[4],"volume":[2]}', "missing field `state`"),
        ('{}', "missing field `close`"),
        ('[[4,5],[2,0],[8,2]]', "invalid length 3, expected struct IndicatorState with 4 elements"),
        ('[[4,5],[2,0],[8],2]', "invalid length 1, expected struct State with 2 elements"),
        (text.replace('"period":2', '"period":2.0'), "invalid type"),
        (text.replace('"period":2', '"period":2e1'), "invalid"),
        (text.replace('"period":2', '"period":-1'), "invalid"),
        (text.replace('"close":[4.0,5.0]', '"close":[4.0,5.0],"close":[1.0]'), "duplicate field `close`"),
        (text.replace('8.0', 'null'), "invalid type: null"),
        # Restored windows must hold exactly `period` values each.
        (text.replace('"close":[4.0,5.0]', '"close":[4.0]'), "invalid length 1, expected close with 2 elements"),
        (text.replace('"volume":[2.0,0.0]', '"volume":[2.0,0.0,1.0]'), "expected volume with 2 elements"),
        ('{"close":[],"volume":[],"state":{"sum":0.0,"vol_sum":0.0},"period":0}', "period >= 1"),
    ]
    for form, words in bad:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": form})
        assert str(e.value).startswith("Deserialization failed: ") and words in str(e.value), (form, str(e.value))
        assert state.__getstate__() == {"inner": text}
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidInputs$"):
        state.batch_indicator([arr(1, 2, 3), arr(1, 2)])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        state.batch_indicator([arr(), arr(1)])
    assert state.__getstate__() == {"inner": text}
    assert json.loads(state.__getstate__()["inner"])["period"] == 2


def test_docstrings():
    doc = vwma.simd_by_assets.__doc__
    assert doc.startswith("Calculate Volume Weighted Moving Average for multiple assets using SIMD operations")
    assert "ke.indicators.vwma.simd_by_assets(inputs, options, None)" in doc
    assert doc.rstrip().endswith("use the regular indicator function for each asset individually.")
