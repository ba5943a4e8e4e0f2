"""TRIX's own worked examples, saved texts and mends; the shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox
from arrays import arr

trix = kelvox.indicators.trix


def test_lengths_and_state():
    x = np.arange(1.0, 6.0)
    outs, state = trix.indicator([x], [2.0], [True, True, True])
    assert [len(o) for o in outs] == [1, 2, 3, 3]
    assert state.__getstate__()["inner"].endswith('"multipliers":[0.6666666666666666,0.33333333333333337]}')
    _, s14 = trix.indicator([np.arange(1.0, 100.0)], [14.0])
    assert '"multipliers":[0.13333333333333333,0.8666666666666667]' in s14.__getstate__()["inner"]
    # Exactly 3p - 1 values: one TRIX value, two TEMA, p + 1 DEMA and 2p - 1 EMA values.
    outs, _ = trix.indicator([np.linspace(1.0, 2.0, 14)], [5.0], [True, True, True])
    assert [len(o) for o in outs] == [1, 2, 6, 9]
    assert [len(o) for o in trix.indicator([x], [2.0], [False, True])[0]] == [1, 3]


def test_period_one_and_constant_series():
    x = arr(1, 2, 4, 8)
    (out,), _ = trix.indicator([x], [1.0])
    assert out.tolist() == [((x[k + 1] - x[k]) * 100) / x[k + 1] for k in range(3)]
    assert trix.indicator([np.ones(10)], [2.0])[0][0].tolist() == [0.0] * 6
    assert np.isnan(trix.indicator([np.zeros(10)], [2.0])[0][0]).all()


@pytest.mark.parametrize(
    "call, exc, message",
    [
        (lambda: trix.indicator([arr(1), arr(2)], [14.0, 1.0]), ValueError, "Expected 1 options, got 2"),
        (lambda: trix.indicator([], [14.0]), ValueError, "TRIX requires 1 input arrays, got 0"),
        (lambda: trix.indicator([np.ones(50)], [0.0]), ValueError, "Calculation error: Invalid options provided"),
        # A NaN period is a caller's mistake on every path, not a lack of data.
        (lambda: trix.indicator([np.ones(50)], [math.nan]), ValueError, "Calculation error: Invalid options provided"),
        (lambda: trix.simd_by_assets([[np.ones(50)]] * 2, [math.nan]), RuntimeError,
         "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: trix.simd_by_options([np.ones(50)], [[2.0], [math.nan]]), RuntimeError,
         "SIMD by options calculation failed: InvalidOptions"),
        (lambda: trix.simd_by_options([np.ones(58)], [[5.0], [20.0]]), RuntimeError,
         "SIMD by options calculation failed: NotEnoughData"),
        (lambda: trix.simd_by_options([arr()], [[14.0], [0.5]]), RuntimeError,
         "SIMD by options calculation failed: InvalidOptions"),
        (lambda: trix.simd_by_assets([[np.ones(13)], [np.ones(50)]], [5.0]), RuntimeError,
         "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: trix.simd_by_assets([[np.ones(50)]] * 2, [math.inf]), RuntimeError,
         "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: trix.min_data([14.0, 2.0]), ValueError, "TRIX requires exactly 1 option: period"),
        (lambda: trix.simd_by_options([np.ones(5), np.ones(5)], [[2.0], [3.0]]), ValueError,
         "Expected 1 inputs, got 2"),
    ],
)
def test_messages(call, exc, message):
    with pytest.raises(exc) as e:
        call()
    assert str(e.value) == message


def test_min_data_and_lanes():
    assert trix.min_data([14.0]) == 41 and trix.min_data([1.0]) == 2
    assert trix.min_data([0.5]) == 2 ** 64 - 1 and trix.min_data([math.inf]) == 3 * (2 ** 64 - 1) - 1
    x = 100 + np.cumsum(np.random.default_rng(2).normal(size=100))
    outs, states = trix.simd_by_options([x], [[5.0], [10.0], [15.0], [20.0]], [True, False, True])
    for (p,), got, st in zip([[5.0], [10.0], [15.0], [20.0]], outs, states):
        single, sst = trix.indicator([x], [p], [True, False, True])
        assert len(got[0]) == 102 - 3 * p
        for a, b in zip(got, single):
            np.testing.assert_array_equal(a, b)
        assert st.__getstate__() == sst.__getstate__()


def test_state_class_and_readers():
    _, state = trix.indicator([np.arange(1.0, 30.0)], [5.0])
    assert state.get_info() == "TRIX State - internal state for Triple Exponential Oscillator"
    assert type(state).__doc__ == "TRIX State wrapper for Python"
    before = state.__getstate__()
    for text, words in [('[{"dema_state":[1,2],"ema3":3}]', "struct IndicatorState with 2 elements"),
                        ('{"state":[[1,2]],"multipliers":[0.5,0.5]}', "struct State with 2 elements"),
                        ('{"state":[[1,2],null],"multipliers":[0.5,0.5]}', "null")]:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": text})
        assert str(e.value).startswith("Deserialization error: ") and words in str(e.value), str(e.value)
        assert state.__getstate__() == before
    state.__setstate__({"inner": '[[[4,4],4],[0.5,0.5]]'})
    assert state.batch_indicator([arr(4)])[0].tolist() == [0.0]
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([arr()])
