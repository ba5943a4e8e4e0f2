"""VOSC's own worked examples, saved texts and quirks; the shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox
from arrays import arr

vosc = kelvox.indicators.vosc
LINE = np.arange(1.0, 9.0)
TEXT = '{"volume":[5.0,6.0,7.0,8.0],"state":{"short_sum":15.0,"long_sum":26.0},"multipliers":[0.5,0.25],"periods":[2,4]}'


def test_worked_examples():
    (v, short, long_), state = vosc.indicator([LINE], [2.0, 4.0], [True, True])
    assert v.tolist() == [28.571428571428573, 22.22222222222222, 18.181818181818183, 15.384615384615385]
    assert short.tolist() == [2.5, 3.5, 4.5, 5.5, 6.5, 7.5] and long_.tolist() == [3.5, 4.5, 5.5, 6.5]
    assert state.__getstate__() == {"inner": TEXT}
    (first,), state = vosc.indicator([LINE[:6]], [2.0, 4.0])
    assert state.batch_indicator([arr(7, 8)])[0].tolist() == [18.181818181818183, 15.384615384615385]
    assert state.__getstate__() == {"inner": TEXT}
    # A long window of zeros gives 0.0, not NaN.
    assert vosc.indicator([arr(0, 0, 0, 0, 0, 5, 0, 0)], [2.0, 4.0])[0][0].tolist() == [0.0, 100.0, 100.0, -100.0]
    # Both periods truncating to one value: every value is zero.
    (same,), _ = vosc.indicator([LINE], [2.5, 2.7])
    assert same.tolist() == [0.0] * 6
    # The lane paths, each option set with its own short means from the warm-up on.
    outs, states = vosc.simd_by_options([LINE], [[2.0, 4.0], [1.0, 3.0]], [True, True])
    assert [a.tolist() for a in outs[0]] == [v.tolist(), short.tolist(), long_.tolist()]
    assert states[0].__getstate__() == {"inner": TEXT}
    outs, _ = vosc.simd_by_assets([[LINE], [LINE[:5]]], [2.0, 4.0], [True])
    assert [len(a) for a in outs[1]] == [1, 3]


@pytest.mark.parametrize("options", [[3.0, 2.0], [2.0, 2.0], [0.5, 3.0], [math.nan, 4.0], [2.0, math.nan]])
def test_invalid_options_before_lengths(options):
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
        vosc.indicator([arr()], options)


def test_lane_check_order_and_min_data():
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        vosc.simd_by_assets([[np.ones(4)], [np.ones(10)]], [26.0, 12.0])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        vosc.simd_by_assets([[np.ones(40)], [np.ones(40)]], [26.0, 12.0])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        vosc.simd_by_options([np.ones(4)], [[3.0, 3.0], [2.0, 4.0]])
    assert vosc.min_data([12.0, 26.0]) == 27 and vosc.min_data([12.0, 26.9]) == 27
    assert vosc.min_data([1.0, math.inf]) == 2 ** 64
    with pytest.raises(ValueError, match=r"^Expected 2 options, got 1$"):
        vosc.min_data([12.0])


def test_saved_state_readers():
    _, state = vosc.indicator([np.arange(1.0, 40.0)], [5.0, 10.0])
    before = state.__getstate__()
    bad = [
        ("{}", "missing field `volume`"),
        ('[[5,6,7,8],[15,26],[0.5,0.25]]', "invalid length 3, expected struct IndicatorState with 4 elements"),
        ('[[5,6,7,8],[15],[0.5,0.25],[2,4]]', "invalid length 1, expected struct State with 2 elements"),
        ('[[5,6,7],[15,26],[0.5,0.25],[2,4]]', "expected volume with 4 elements"),
        ('[[5,6,7,8],[15,26],[0.5,0.25],[5,4]]', "periods[0]"),
        ('[[],[0,0],[1,1],[0,0]]', "periods[0]"),
    ]
    for text, words in bad:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": text})
        assert str(e.value).startswith("Deserialization failed: ") and words in str(e.value), str(e.value)
        assert state.__getstate__() == before
    state.__setstate__({"inner": '[[5,6,7,8],[15,26],[0.5,0.25],[2,4]]'})
    assert state.__getstate__() == {"inner": TEXT}
