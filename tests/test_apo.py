"""APO: worked example, saved text, the refused equal periods and the
module's texts; the shared suite covers the rest."""
import numpy as np
import pytest

import kelvox as ke
from arrays import arr, bits

apo = ke.indicators.apo
NAN = float("nan")


def test_worked_example_alignment_and_saved_text():
    (a, s, l), state = apo.indicator([arr(1, 2, 3, 4, 5)], [2.0, 3.0], [True, True])
    np.testing.assert_allclose(a, [11 / 36, 85 / 216, 575 / 1296], rtol=1e-15, atol=1e-15)
    np.testing.assert_allclose(s, [23 / 9, 95 / 27, 365 / 81], rtol=1e-15, atol=1e-15)
    np.testing.assert_allclose(l, [9 / 4, 25 / 8, 65 / 16], rtol=1e-15, atol=1e-15)
    inner = state.__getstate__()["inner"]
    assert inner.startswith('{"multipliers":[[0.6666666666666666,0.33333333333333337],[0.5,0.5]],"state":{"short_ema":')
    assert '"long_ema":4.0625}}' in inner
    # The short EMA's first slot is position s (3 values here, s = 2 on 5).
    x = np.linspace(1.0, 2.0, 10)
    outs, _ = apo.indicator([x], [3.0, 5.0], [True])
    assert [len(o) for o in outs] == [6, 7]
    # n = l: one apo value, l - s short EMA values.
    outs, _ = apo.indicator([x[:5]], [3.0, 5.0], [True, True])
    assert [len(o) for o in outs] == [1, 2, 1]
    # 2.9 and 5.9 work as 2 and 5.
    assert bits(apo.indicator([x], [2.9, 5.9])[0][0]) == bits(apo.indicator([x], [2.0, 5.0])[0][0])


@pytest.mark.parametrize("opts", [[3.0, 3.5], [1.0, 1.5], [2.5, 2.9]])
def test_periods_of_one_whole_number_are_refused_on_every_path(opts):
    # apo would begin at position l - 1, one before the short EMA's first slot.
    x = np.linspace(1.0, 2.0, 20)
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
        apo.indicator([x], opts, [True])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        apo.simd_by_assets([[x], [x]], opts)
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
        apo.simd_by_options([x], [[2.0, 5.0], opts])


def test_check_order_and_texts():
    x = np.linspace(1.0, 2.0, 10)
    with pytest.raises(ValueError, match=r"^Expected 1 inputs, got 0$"):
        apo.indicator([], [12.0])
    with pytest.raises(ValueError, match=r"^Expected 2 options, got 1$"):
        apo.indicator([x], [12.0])
    # Options before the length in indicator, after it on the lanes.
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
        apo.indicator([x[:3]], [0.5, 26.0])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        apo.simd_by_assets([[x], [x[:3]]], [0.5, 26.0])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        apo.simd_by_options([x], [[5.0, 10.0], [5.0, 50.0]])
    for big in (float("inf"), 1e20):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
            apo.indicator([x], [3.0, big])
    assert apo.min_data([12.0, 26.0]) == 26
    assert apo.min_data([12.0, 26.7]) == 26
    assert apo.min_data([12.0, -3.0]) == 0
    with pytest.raises(ValueError, match=r"^Expected 2 options, got 1$"):
        apo.min_data([12.0])
    info = apo.info()
    assert info["display_groups"][1]["outputs"] == ["short_ema", "long_ema"]
    assert info["display_groups"][1]["display_type"] == "Overlay"
    _, state = apo.indicator([x], [2.0, 5.0])
    assert type(state).__name__ == "ApoState"
    assert type(state).__doc__ in (None, "")
    assert not hasattr(state, "get_info")
    with pytest.raises(RuntimeError, match=r"^Deserialization failed: missing field `multipliers`"):
        state.__setstate__({"inner": "{}"})


def test_multi_option_sets_of_several_lengths():
    x = np.sin(np.arange(100.0) * 0.2) + 5.0
    sets = [[3.0, 40.0], [3.0, 20.0], [3.0, 10.0], [3.0, 5.0]]
    outs, states = apo.simd_by_options([x], sets, [True, True])
    for (o, st), opts in zip(zip(outs, states), sets):
        single, sst = apo.indicator([x], opts, [True, True])
        assert [bits(a) for a in o] == [bits(a) for a in single]
        assert st.__getstate__() == sst.__getstate__()
