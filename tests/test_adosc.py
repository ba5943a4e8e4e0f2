"""ADOSC's worked example, saved texts, lengths and mends; the shared suite
covers splits, restores, lanes against single runs and the common errors."""
import numpy as np
import pytest

import kelvox
from arrays import arr, bits

adosc = kelvox.indicators.adosc
ad = kelvox.indicators.ad
NAN = float("nan")
EPS = 2.0 ** -52

# (high, low, close, volume): x = 0.5, flat, -1, 1, 0. With periods 1 and 3
# the multipliers are 1, 0 and 0.5, 0.5, so every step is exact.
BARS = [arr(10, 12, 12, 11, 11), arr(8, 12, 10, 9, 9), arr(9.5, 12, 10, 11, 10), arr(100, 50, 40, 20, 10)]
ALL = [True, True, True]


def test_worked_example_and_saved_texts():
    outs, state = adosc.indicator(BARS, [1.0, 3.0], ALL)
    assert [bits(o) for o in outs] == [bits(x) for x in (
        [-20.0, 0.0, 0.0], [50.0, 10.0, 30.0, 30.0], [30.0, 30.0, 30.0], [50.0, 50.0, 10.0, 30.0, 30.0])]
    text = '{"multipliers":[[1.0,0.0],[0.5,0.5]],"state":{"ad":30.0,"short_ema":30.0,"long_ema":30.0}}'
    assert state.__getstate__() == {"inner": text}
    more = state.batch_indicator([arr(11, 11), arr(9, 9), arr(9, 11), arr(4, 8)], [False, True])
    assert [bits(o) for o in more] == [bits([-2.0, 3.0]), bits([28.0, 31.0])]
    # The array forms, and edited multipliers continue as stored.
    state.__setstate__({"inner": "[[[0.5,0.5],[0.25,0.75]],[8.0,4.0,2.0]]"})
    assert state.__getstate__() == {
        "inner": '{"multipliers":[[0.5,0.5],[0.25,0.75]],"state":{"ad":8.0,"short_ema":4.0,"long_ema":2.0}}'}
    (out,) = state.batch_indicator([arr(3), arr(3), arr(3), arr(1)])
    assert bits(out) == bits([6.0 - 3.5])
    for text, message in [
            ("[[[0.5,0.5]],[1.0,1.0,1.0]]", "invalid length 1, expected a tuple of size 2"),
            ("[[[0.5,0.5],[0.5,0.5]],[1.0,1.0]]", "invalid length 2, expected struct State with 3 elements"),
            ("[[[0.5,0.5],[0.5,0.5]]]", "invalid length 1, expected struct IndicatorState with 2 elements"),
            ('{"multipliers":[[0.5,0.5],[0.5,0.5]]}', "missing field `state`"),
            ('{"multipliers":[[0.5,0.5],[0.5,0.5]],"state":{"ad":1,"short_ema":1}}', "missing field `long_ema`"),
            ('{"multipliers":[[0.5,null],[0.5,0.5]],"state":[1,1,1]}', "invalid type: null"),
            # Multipliers are pairs periods make, the long one slower.
            ("[[[5.0,-4.0],[0.5,0.5]],[1.0,1.0,1.0]]",
             "invalid value: floating point `5.0`, expected multipliers[0][0] in (0.0, 1.0]"),
            ("[[[0.5,0.5],[0.25,0.5]],[1.0,1.0,1.0]]",
             "invalid value: floating point `0.5`, expected multipliers[1][1] equal to 0.75"),
            ("[[[0.5,0.5],[0.75,0.25]],[1.0,1.0,1.0]]",
             "invalid value: floating point `0.75`, expected multipliers[1][0] below multipliers[0][0] 0.5"),
            ("[[[0.5,0.5],[0.5,0.5]],[1.0,1.0,1.0]]",
             "invalid value: floating point `0.5`, expected multipliers[1][0] below multipliers[0][0] 0.5")]:
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": text})
        assert str(err.value).startswith("Deserialization failed: " + message), str(err.value)


def test_lengths_alignment_and_warm_up():
    rng = np.random.default_rng(7)
    close = np.round(100 + rng.normal(0, 1, 10).cumsum(), 2)
    bars = [close + 1.0, close - 1.0, close, np.round(rng.uniform(10, 99, 10))]
    outs, _ = adosc.indicator(bars, [3.0, 10.0], ALL)
    assert [len(o) for o in outs] == [1, 7, 1, 10]
    (line,), _ = ad.indicator(bars, [])
    assert bits(outs[3]) == bits(line)
    # Non-whole periods run truncated; a shorter series is too little data.
    same, _ = adosc.indicator(bars, [3.9, 10.5], ALL)
    assert [bits(o) for o in same] == [bits(o) for o in outs]
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        adosc.indicator([b[:9] for b in bars], [3.0, 10.0])
    # Long period 2: bar 0 is the warm-up; short period 1 follows the line.
    outs, _ = adosc.indicator(bars, [1.0, 2.0], ALL)
    assert [len(o) for o in outs] == [9, 9, 9, 10]
    assert bits(outs[1]) == bits(line[1:])
    # Selections pick the optional outputs in order.
    for sel, count in [(None, 1), ([], 1), ([True], 2), ([False, False, True], 2), (ALL + [True], 4)]:
        assert len(adosc.indicator(bars, [3.0, 10.0], sel)[0]) == count


def test_options_are_tested_first_and_mended():
    short = [b[:2] for b in BARS]
    for opts in ([10.0, 3.0], [0.5, 10.0], [5.0, 5.0], [5.0, 4.0], [2.2, 2.7], [1.0, 1.5], [NAN, 10.0], [3.0, NAN]):
        for inputs in (BARS, short):
            with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
                adosc.indicator(inputs, opts)
    # The multi-lane paths test the series first.
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        adosc.simd_by_assets([BARS, short], [0.0, 3.0])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        adosc.simd_by_options(BARS, [[1.0, 3.0], [2.0, 9.0]])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
        adosc.simd_by_options(BARS, [[1.0, 3.0], [2.2, 2.7]])
    with pytest.raises(ValueError, match=r"^Expected 2 options, got 1$"):
        adosc.indicator(BARS, [3.0])
    with pytest.raises(ValueError, match=r"^Option set 1 expected 2 values, got 1$"):
        adosc.simd_by_options(BARS, [[3.0, 10.0], [3.0]])
    assert adosc.min_data([3, 10]) == 10 and adosc.min_data([3, 10.9]) == 10 and adosc.min_data([3, -4]) == 0
    assert adosc.min_data([3, 2.0 ** 70]) == 2 ** 64 - 1
    with pytest.raises(ValueError, match=r"^Expected 2 options, got 1$"):
        adosc.min_data([3.0])


def test_lanes_keep_their_own_line_rule():
    # After the warm-up, a range of exactly 2^-52 adds in the lanes (not in a
    # single-series run), and a NaN high leaves the lanes' line as it is
    # while both averages still move towards it.
    high = np.concatenate([BARS[0], arr(1.0 + EPS, NAN, 12.0)])
    low = np.concatenate([BARS[1], arr(1.0, 9.0, 10.0)])
    close = np.concatenate([BARS[2], arr(1.0 + EPS, 10.0, 12.0)])
    volume = np.concatenate([BARS[3], arr(6.0, 7.0, 8.0)])
    bars = [high, low, close, volume]
    outs, states = adosc.simd_by_options(bars, [[1.0, 3.0], [1.0, 2.0]], ALL)
    line = outs[0][3]
    assert bits(line) == bits([50.0, 50.0, 10.0, 30.0, 30.0, 36.0, 36.0, 44.0])
    assert bits(outs[0][2][-3:]) == bits([33.0, 34.5, 39.25])
    single, _ = adosc.indicator(bars, [1.0, 3.0], ALL)
    assert bits(single[3][-4:]) == bits([30.0, 30.0, NAN, NAN])
    by_assets, _ = adosc.simd_by_assets([bars, bars], [1.0, 3.0], ALL)
    for o in by_assets:
        assert [bits(x) for x in o] == [bits(x) for x in outs[0]]
    assert states[0].__getstate__()["inner"].endswith('"state":{"ad":44.0,"short_ema":44.0,"long_ema":39.25}}')


def test_option_sets_in_any_order_and_texts():
    rng = np.random.default_rng(11)
    close = np.round(100 + rng.normal(0, 1, 60).cumsum(), 2)
    bars = [close + 0.5, close - 0.75, close, np.round(rng.uniform(10, 99, 60))]
    sets = [[3.0, 30.0], [3.0, 10.0], [2.0, 20.0], [5.0, 20.0]]
    outs, states = adosc.simd_by_options(bars, sets, [True])
    assert [len(o[0]) for o in outs] == [31, 51, 41, 41]
    assert [len(o[1]) for o in outs] == [57, 57, 58, 55]
    for o, s, opts in zip(outs, states, sets):
        single, st = adosc.indicator(bars, opts, [True])
        # Before bar L - 1 both paths run the single-series warm-up.
        assert bits(o[1][:int(opts[1]) - 1 - int(opts[0])]) == bits(single[1][:int(opts[1]) - 1 - int(opts[0])])
        for x, y in zip(o, single):
            np.testing.assert_allclose(x, y, rtol=1e-12, atol=1e-9)
        assert s.__getstate__()["inner"].startswith(st.__getstate__()["inner"][:40])
    assert not hasattr(adosc.AdoscState, "get_info")
    assert adosc.simd_by_assets.__doc__.startswith(
        "Calculate ADOSC (Chaikin A/D Oscillator) for multiple assets using SIMD operations")
    assert adosc.simd_by_options.__doc__.startswith(
        "Calculate ADOSC (Chaikin A/D Oscillator) for a single asset with multiple options using SIMD")
    assert adosc.info() == {
        "name": "adosc", "full_name": "Accumulation/Distribution Oscillator (Chaikin Oscillator)",
        "indicator_type": "Volume", "inputs": ["high", "low", "close", "volume"],
        "options": ["short_period", "long_period"], "outputs": ["adosc"],
        "optional_outputs": ["short_ema", "long_ema", "ad"],
        "display_groups": [
            {"id": "adosc", "label": "ADOSC", "display_type": "Indicator", "outputs": ["adosc"], "offset": None},
            {"id": "Accumulation/Distribution", "label": "AD EMAs", "display_type": "Indicator",
             "outputs": ["short_ema", "long_ema", "ad"], "offset": None}]}
