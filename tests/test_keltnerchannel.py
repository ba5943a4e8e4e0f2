"""The Keltner channel's saved text, check orders and quirks; the shared suite
covers splits, restores, lanes against single runs and the common errors."""
import json
from fractions import Fraction

import numpy as np
import pytest

import kelvox
from arrays import arr, bits

kc = kelvox.indicators.keltnerchannel
NAN = float("nan")
RANGE = "Invalid options: period >= 1, step > 0"
SAVED = ('{"multipliers":[[0.9,0.09999999999999998],[0.18181818181818182,0.8181818181818181]],'
         '"state":{"atr_state":{"atr":1.5,"prev_close":101.0},"ema":100.25},"step":2.0}')


def fma(a, b, c):
    return float(Fraction(a) * Fraction(b) + Fraction(c))


def bars(n, seed):
    rng = np.random.default_rng(seed)
    c = 100 + np.cumsum(rng.normal(size=n))
    return [c + rng.uniform(0, 1, n), c - rng.uniform(0, 1, n), c]


def test_saved_text_and_one_step():
    _, state = kc.indicator(bars(30, 1), [10.0, 2.0])
    state.__setstate__({"inner": SAVED})
    assert state.__getstate__() == {"inner": SAVED}
    lo, mid, up, atr, tr = state.batch_indicator([arr(102.0), arr(100.5), arr(101.5)], [True, True])
    ema = fma(100.25, 0.8181818181818181, 0.18181818181818182 * 101.5)
    t = max(abs(100.5 - 101.0), max(abs(102.0 - 101.0), 102.0 - 100.5))
    a = fma(1.5, 0.9, 0.09999999999999998 * t)
    assert bits(mid) == bits([ema]) and bits(tr) == bits([t]) and bits(atr) == bits([a])
    assert bits(up) == bits([ema + 2.0 * a]) and bits(lo) == bits([ema - 2.0 * a])
    assert repr(state) == "KeltnerChannelState(internal)"


def test_lengths_period_one_and_inverted_bars():
    h, l, c = bars(25, 2)
    outs, _ = kc.indicator([h, l, c], [10.9, 2.0], [True, True])
    assert [len(o) for o in outs] == [15, 15, 15, 15, 24]
    outs, _ = kc.indicator([h[:11], l[:11], c[:11]], [10.0, 2.0], [False, True])
    assert [len(o) for o in outs] == [1, 1, 1, 10]
    (lo, mid, up, atr), _ = kc.indicator([h, l, c], [1.0, 1.5], [True])
    assert bits(mid) == bits(c[1:])
    # A bar whose high is below its low: its negative range never wins.
    (lo, mid, up, tr), _ = kc.indicator([arr(10, 9), arr(11, 12), arr(10, 10)], [1.0, 1.0], [False, True])
    assert bits(tr) == bits([2.0])


def test_lanes_over_option_sets_take_the_true_range_by_the_extremes():
    """maxNum(h, pc) - minNum(l, pc) in the multi-option lanes: 0 for h = 1,
    l = 3, pc = 2, where the single path's rule gives 1; equal elsewhere."""
    h, l, c = arr(5, 6, 1, 7), arr(4, 5, 3, 6), arr(4.5, 2, 2, 6.5)
    outs, _ = kc.simd_by_options([h, l, c], [[1.0, 1.0], [1.0, 1.0]], [False, True])
    (_, _, _, single_tr), _ = kc.indicator([h, l, c], [1.0, 1.0], [False, True])
    assert bits(outs[0][3]) == bits([1.5, 0.0, 5.0]) and bits(single_tr) == bits([1.5, 1.0, 5.0])
    # The multi-series path runs the single-series computation.
    outs, _ = kc.simd_by_assets([[h, l, c]] * 2, [1.0, 1.0], [False, True])
    assert bits(outs[0][3]) == bits(single_tr)


@pytest.mark.parametrize("args, exc, message", [
    (([arr(1, 2)] * 2, [20.0, 2.0]), ValueError, "KeltnerChannel requires 3 input arrays, got 2"),
    (([arr(1, 2)] * 3, [20.0]), ValueError, "Expected 2 options, got 1"),
    (([arr(1, 2)] * 3, [0.99, 2.0]), ValueError, RANGE),
    (([arr(1, 2)] * 3, [20.0, 0.0]), ValueError, RANGE),
    # NaN options are refused (a NaN step would make both bands NaN).
    (([arr(1, 2)] * 3, [20.0, NAN]), ValueError, RANGE),
    (([arr(1, 2)] * 3, [NAN, 2.0]), ValueError, RANGE),
    (([np.arange(20.0)] * 3, [20.0, 2.0]), RuntimeError, "KeltnerChannel calculation error: Not enough data input parameter"),
    (([np.arange(21.0)] * 2 + [np.arange(20.0)], [20.0, 2.0]), RuntimeError,
     "KeltnerChannel calculation error: Invalid inputs provided for the indicator calculation"),
])
def test_indicator_messages(args, exc, message):
    with pytest.raises(exc) as e:
        kc.indicator(*args)
    assert type(e.value) is exc and str(e.value) == message


def test_lane_paths_and_their_check_orders():
    series = [bars(n, n) for n in (40, 30, 40, 35)]
    outs, states = kc.simd_by_assets(series, [10.0, 2.0], [True, True])
    for s, o, st in zip(series, outs, states):
        single, single_state = kc.indicator(s, [10.0, 2.0], [True, True])
        assert [bits(a) for a in o] == [bits(a) for a in single]
        assert st.__getstate__() == single_state.__getstate__()
    sets = [[20.0, 2.0], [5.0, 1.0], [10.0, 3.0], [5.0, 1.0]]
    outs, states = kc.simd_by_options(series[0], sets, [False, True])
    for opts, o, st in zip(sets, outs, states):
        single, single_state = kc.indicator(series[0], opts, [False, True])
        assert [bits(a) for a in o] == [bits(a) for a in single]
        assert st.__getstate__() == single_state.__getstate__()
    short = [a[:5] for a in series[1]]
    for call, message in [
        # Over series: each series' own computation, options first.
        (lambda: kc.simd_by_assets([series[0], short], [0.5, 2.0]), "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: kc.simd_by_assets([series[0], short], [10.0, 2.0]), "SIMD by assets calculation failed: NotEnoughData"),
        # Over option sets: the length first.
        (lambda: kc.simd_by_options(short, [[10.0, 2.0], [0.5, 2.0]]), "SIMD by options calculation failed: NotEnoughData"),
        (lambda: kc.simd_by_options(series[0], [[10.0, 2.0], [10.0, NAN]]), "SIMD by options calculation failed: InvalidOptions"),
    ]:
        with pytest.raises(RuntimeError) as e:
            call()
        assert str(e.value) == message
    with pytest.raises(ValueError, match=r"^Expected 3 inputs, got 2$"):
        kc.simd_by_options(series[0][:2], [[10.0, 2.0], [5.0, 1.0]])


def test_saved_state_refusals():
    _, state = kc.indicator(bars(30, 3), [10.0, 2.0])
    saved = state.__getstate__()
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([arr()] * 3)
    for text, message in [
        ('{}', "missing field `multipliers`"),
        ('[[[0.9,0.1],[0.2,0.8]],[[1.5,101.0],100.25]]', "invalid length 2, expected struct IndicatorState with 3 elements"),
        ('{"multipliers":[[0.9,0.1],[0.2,0.8]],"state":[[1.5,101.0]],"step":2.0}',
         "invalid length 1, expected struct State with 2 elements"),
        ('{"multipliers":[[0.9],[0.2,0.8]],"state":[[1.5,101.0],100.25],"step":2.0}',
         "invalid length 1, expected a tuple of size 2"),
        # Pairs periods make, and a step the options allow.
        ('{"multipliers":[[0.9,0.1],[0.2,0.8]],"state":[[1.5,101.0],100.25],"step":2.0}',
         "invalid value: floating point `0.1`, expected multipliers[0][1] equal to 0.09999999999999998"),
        ('{"multipliers":[[0.9,0.09999999999999998],[0.0,1.0]],"state":[[1.5,101.0],100.25],"step":2.0}',
         "invalid value: floating point `0.0`, expected multipliers[1][0] in (0.0, 1.0]"),
        ('{"multipliers":[[0.9,0.09999999999999998],[0.2,0.8]],"state":[[1.5,101.0],100.25],"step":-1.0}',
         "invalid value: floating point `-1.0`, expected step > 0.0"),
    ]:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": text})
        assert str(e.value).startswith("Deserialization error: " + message), str(e.value)
        assert state.__getstate__() == saved


def test_module_face():
    assert kc.info()["display_groups"][1] == {"id": "atr_tr", "label": "True Range", "display_type": "Indicator",
                                              "outputs": ["atr", "tr"], "offset": None}
    assert kc.info()["indicator_type"] == "Volatility" and kc.min_data([20.0, 2.0]) == 21 and kc.min_data([0.5, 2.0]) == 1
    assert "keltnerchannel" in kelvox.indicators.__all__ and "keltnerchannel" not in kelvox.list_indicators()
    _, state = kc.indicator(bars(30, 3), [10.0, 2.0])
    assert state.get_info() == "Keltner Channel State - internal state for Keltner Channel"
    assert kc.KeltnerChannelState.__doc__ == "Keltner Channel State wrapper for Python"
    for f in (kc.indicator, kc.info, kc.min_data, kc.simd_by_assets, kc.simd_by_options,
              kc.KeltnerChannelState.batch_indicator, kc.KeltnerChannelState.get_info):
        assert f.__doc__ is None, f
