"""VWAP's worked examples, saved texts and edges; the shared suite covers
splits, restores, lanes against single runs and the common errors."""
import numpy as np
import pytest

import kelvox
from arrays import arr, bits

vwap = kelvox.indicators.vwap
NAN = float("nan")
THIRD = 0.3333333333333333


def test_worked_example_and_saved_texts():
    # The typical price is the sum times the double nearest 1/3, not a
    # division by 3 (10 * THIRD is 3.333333333333333, 10 / 3 one ulp more).
    tp = [((3.0 + 1.0) + 2.0) * THIRD, ((4.0 + 2.5) + 3.5) * THIRD]
    assert tp[1] != 10.0 / 3.0
    outs, state = vwap.indicator([arr(3, 4), arr(1, 2.5), arr(2, 3.5), arr(4, 3)], [], [True])
    assert bits(outs[1]) == bits(tp)
    pv = [tp[0] * 4.0, tp[0] * 4.0 + tp[1] * 3.0]
    assert bits(outs[0]) == bits([pv[0] / 4.0, pv[1] / 7.0])
    assert state.__getstate__() == {"inner": '{"pv_sum":%r,"vol_sum":7.0}' % pv[1]}
    (more,) = state.batch_indicator([arr(5), arr(3), arr(4), arr(0)])
    assert bits(more) == bits([(pv[1] + (((5.0 + 3.0) + 4.0) * THIRD) * 0.0) / 7.0])
    state.__setstate__({"inner": "[1.5,2.0]"})
    assert state.__getstate__() == {"inner": '{"pv_sum":1.5,"vol_sum":2.0}'}
    for text, message in [("[1.5]", "invalid length 1, expected struct IndicatorState with 2 elements"),
                          ('{"pv_sum":1.0}', "missing field `vol_sum`"),
                          ('{"vol_sum":1.0}', "missing field `pv_sum`"),
                          ('{"pv_sum":1.0,"pv_sum":1.0,"vol_sum":1.0}', "duplicate field `pv_sum`"),
                          ('{"pv_sum":null,"vol_sum":1.0}', "invalid type: null")]:
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": text})
        assert str(err.value).startswith("Deserialization failed: " + message), str(err.value)


def test_zero_volumes_selection_and_texts():
    bars = [arr(3, 4, 5), arr(1, 2, 3), arr(2, 3, 4)]
    (out,), state = vwap.indicator(bars + [arr(0, 0, 0)], [])
    assert np.isnan(out).all() and state.__getstate__() == {"inner": '{"pv_sum":0.0,"vol_sum":0.0}'}
    (out,), _ = vwap.indicator(bars + [arr(0, 2, 0)], [])
    assert np.isnan(out[0]) and np.isfinite(out[1:]).all()
    for sel, count in [(None, 1), ([], 1), ([False], 1), ([True], 2), ([True, False], 2)]:
        assert len(vwap.indicator(bars + [arr(1, 2, 3)], [], sel)[0]) == count
        assert len(vwap.simd_by_assets([bars + [arr(1, 2, 3)]] * 2, [], sel)[0][1]) == count
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        vwap.indicator([arr(), arr(1), arr(1), arr(1)], [])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidInputs$"):
        vwap.indicator(bars + [arr(1, 2)], [])
    with pytest.raises(ValueError, match=r"^Expected 4 inputs, got 3$"):
        vwap.indicator(bars, [1.0])
    for opts in ([], [5.0, 6.0]):
        assert vwap.min_data(opts) == 1
    assert not hasattr(vwap, "simd_by_options")
    assert vwap.info() == {
        "name": "vwap", "full_name": "Volume Weighted Average Price", "indicator_type": "Trend",
        "inputs": ["high", "low", "close", "volume"], "options": [], "outputs": ["vwap"],
        "optional_outputs": ["typprice"],
        "display_groups": [{"id": "vwap", "label": "Price", "display_type": "Overlay",
                            "outputs": ["vwap", "typprice"], "offset": None}]}


def test_assets_of_different_lengths():
    rng = np.random.default_rng(2)
    assets = []
    for n in (5, 1, 3, 40):
        c = np.round(rng.uniform(90, 110, n), 2)
        assets.append([c + 1.0, c - 1.0, c, np.round(rng.uniform(0, 9, n))])
    assets[3][3][:] = 0.0
    outs, states = vwap.simd_by_assets(assets, [], [True])
    for o, s, a in zip(outs, states, assets):
        single, t = vwap.indicator(a, [], [True])
        assert [bits(x) for x in o] == [bits(x) for x in single] and s.__getstate__() == t.__getstate__()
    empty = [arr(), arr(), arr(), arr()]
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        vwap.simd_by_assets([assets[0], empty, [arr(1)] * 3 + [arr(1, 2)], assets[1]], [])
