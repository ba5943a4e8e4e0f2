"""WAD's worked example, saved texts and quirks; the shared suite covers
splits, restores, lanes against single runs and the common errors."""
import numpy as np
import pytest

import kelvox
from arrays import arr, bits

wad = kelvox.indicators.wad
NAN = float("nan")


def test_worked_example_and_saved_texts():
    (out,), state = wad.indicator([arr(10, 12, 11), arr(8, 9, 7), arr(9, 11, 8)], [])
    assert bits(out) == bits([2.0, -1.0])
    assert state.__getstate__() == {"inner": '{"prev_close":8.0,"wad":-1.0}'}
    # An equal close repeats the line exactly.
    (more,) = state.batch_indicator([arr(9), arr(7), arr(8)])
    assert bits(more) == bits([-1.0])
    state.__setstate__({"inner": "[4.0,2.5]"})
    assert state.__getstate__() == {"inner": '{"prev_close":4.0,"wad":2.5}'}
    for text, message in [("[4.0]", "invalid length 1, expected struct IndicatorState with 2 elements"),
                          ('{"wad":1.0}', "missing field `prev_close`"),
                          ('{"prev_close":1.0,"wad":1.0,"wad":1.0}', "duplicate field `wad`"),
                          ("true", "invalid type: boolean `true`, expected struct IndicatorState")]:
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": text})
        assert str(err.value).startswith("Deserialization failed: " + message), str(err.value)


def test_nan_bars():
    # A rising close with a low above the previous close or a NaN low adds
    # c - p; a falling one with a NaN high too; a NaN close adds 0.0 on its
    # bar and the next one.
    high = arr(5, 8, 7, NAN, 9, 9, 9)
    low = arr(4, 6, NAN, 3, 5, 5, 5)
    close = arr(5, 7, 8, 6, NAN, 7, 8)
    (out,), state = wad.indicator([high, low, close], [])
    assert bits(out) == bits([2.0, 3.0, 1.0, 1.0, 1.0, 4.0])
    (_,), state = wad.indicator([high[:5], low[:5], close[:5]], [])
    assert state.__getstate__() == {"inner": '{"prev_close":null,"wad":1.0}'}
    outs, states = wad.simd_by_assets([[high, low, close], [high[:5], low[:5], close[:5]]], [])
    assert bits(outs[0][0]) == bits(out) and len(outs[1][0]) == 4
    assert states[0].__getstate__() == {"inner": '{"prev_close":8.0,"wad":4.0}'}


def test_lengths_texts_and_assets():
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        wad.indicator([arr(1), arr(1), arr(1)], [])
    with pytest.raises(ValueError, match=r"^Expected 0 options, got 1$"):
        wad.indicator([arr(1, 2)] * 3, [14.0])
    with pytest.raises(ValueError, match=r"^Expected 3 inputs, got 2$"):
        wad.indicator([arr(1, 2)] * 2, [])
    for opts in ([], [5.0]):
        assert wad.min_data(opts) == 2
    assert not hasattr(wad, "simd_by_options")
    assert wad.simd_by_assets.__doc__.startswith(
        "Calculate Williams Accumulation/Distribution for multiple assets using SIMD operations")
    assert wad.info() == {
        "name": "wad", "full_name": "WAD Indicator", "indicator_type": "Trend",
        "inputs": ["high", "low", "close"], "options": [], "outputs": ["wad"], "optional_outputs": [],
        "display_groups": [{"id": "wad", "label": "WAD", "display_type": "Indicator", "outputs": ["wad"],
                            "offset": None}]}
    five = [arr(10, 12, 11, 13, 12), arr(8, 9, 7, 10, 11), arr(9, 11, 8, 12, 11)]
    three = [a[:3] for a in five]
    outs, states = wad.simd_by_assets([five, three], [])
    assert [len(o[0]) for o in outs] == [4, 2]
    for (lane,), s, x in zip(outs, states, (five, three)):
        (single,), t = wad.indicator(x, [])
        assert bits(lane) == bits(single) and s.__getstate__() == t.__getstate__()
    bad = [arr(1, 2, 3, 4, 5), arr(1, 2, 3, 4), arr(1, 2, 3, 4, 5)]
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidInputs$"):
        wad.simd_by_assets([bad, [arr(1), arr(1), arr(1)]], [])
