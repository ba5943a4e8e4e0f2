"""OBV's worked examples, saved texts and quirks; the shared suite covers
splits, restores, lanes against single runs and the common errors."""
import numpy as np
import pytest

import kelvox
from arrays import arr, bits

obv = kelvox.indicators.obv
NAN = float("nan")


def test_worked_example_and_saved_texts():
    # Bar 0's volume never counts; up, down, equal, up.
    close, volume = arr(10, 11, 9, 9, 12), arr(1000, 5, 3, 7, 2)
    (out,), state = obv.indicator([close, volume], [])
    assert bits(out) == bits([5.0, 2.0, 2.0, 4.0])
    assert state.__getstate__() == {"inner": '{"obv":4.0,"prev_close":12.0}'}
    (more,) = state.batch_indicator([arr(11.5, 11.5), arr(1.5, 9)], [True, False])
    assert bits(more) == bits([2.5, 2.5])
    state.__setstate__({"inner": "[12.5,101.0]"})
    assert state.__getstate__() == {"inner": '{"obv":12.5,"prev_close":101.0}'}
    for text, message in [("[12.5]", "invalid length 1, expected struct IndicatorState with 2 elements"),
                          ("[1.0,2.0,3.0]", "trailing characters"),
                          ('{"prev_close":1.0}', "missing field `obv`"),
                          ('{"obv":1.0,"obv":1.0,"prev_close":2.0}', "duplicate field `obv`"),
                          ('"x"', "invalid type: string \"x\", expected struct IndicatorState")]:
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": text})
        assert str(err.value).startswith("Deserialization failed: " + message), str(err.value)
    assert state.__getstate__() == {"inner": '{"obv":12.5,"prev_close":101.0}'}


def test_nan_closes_and_volumes():
    # A NaN close leaves its bar and the next one out; a NaN volume on a move
    # makes the total NaN for good (and the state unreadable).
    close, volume = arr(NAN, 2, NAN, 3, 4, 5), arr(1, 2, 3, 4, 5, 6)
    (out,), state = obv.indicator([close, volume], [])
    assert bits(out) == bits([0.0, 0.0, 0.0, 5.0, 11.0])
    (out,), state = obv.indicator([arr(1, 2, 3), arr(1, NAN, 1)], [])
    assert bits(out) == bits([NAN, NAN])
    assert state.__getstate__() == {"inner": '{"obv":null,"prev_close":3.0}'}
    # A restored -0.0 total stays -0.0 over unchanged closes.
    state.__setstate__({"inner": '{"obv":-0.0,"prev_close":3.0}'})
    (more,) = state.batch_indicator([arr(3.0), arr(9.0)])
    assert bits(more) == bits([-0.0])


def test_lengths_texts_and_assets():
    (two,), st = obv.indicator([arr(1, 0.5), arr(9, 4)], [])
    assert bits(two) == bits([-4.0]) and st.__getstate__() == {"inner": '{"obv":-4.0,"prev_close":0.5}'}
    for inputs in ([arr(1), arr(1)], [arr(1), arr(1, 2)], [arr(), arr()]):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
            obv.indicator(inputs, [])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidInputs$"):
        obv.indicator([arr(1, 2), arr(1, 2, 3)], [])
    with pytest.raises(ValueError, match=r"^Expected 2 inputs, got 3$"):
        obv.indicator([arr(1, 2)] * 3, [1.0])
    with pytest.raises(ValueError, match=r"^Expected 0 options, got 1$"):
        obv.simd_by_assets([[arr(1, 2), arr(1, 2)]] * 2, [1.0])
    for opts in ([], [5.0, 7.0]):
        assert obv.min_data(opts) == 2
    assert not hasattr(obv, "simd_by_options")
    assert obv.ObvState.__doc__ == ""
    assert obv.info() == {
        "name": "obv", "full_name": "On-Balance Volume", "indicator_type": "Volume",
        "inputs": ["close", "volume"], "options": [], "outputs": ["obv"], "optional_outputs": [],
        "display_groups": [{"id": "obv", "label": "OBV", "display_type": "Indicator", "outputs": ["obv"],
                            "offset": None}]}
    rng = np.random.default_rng(3)
    series = [[np.round(rng.normal(100, 1, n), 1), rng.uniform(0, 10, n)] for n in (40, 2, 17, 40)]
    series[2][0][5] = NAN
    outs, states = obv.simd_by_assets(series, [])
    for (lane,), s, x in zip(outs, states, series):
        (single,), t = obv.indicator(x, [])
        assert bits(lane) == bits(single) and s.__getstate__() == t.__getstate__()
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        obv.simd_by_assets([series[0], [arr(1), arr(1)], series[0], [arr(1, 2), arr(1)]], [])
