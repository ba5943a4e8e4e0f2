"""EMV's worked examples, saved texts and edges; the shared suite covers
splits, restores, multi-asset runs and the common errors."""
import numpy as np
import pytest

import kelvox
from arrays import arr, bits

emv = kelvox.indicators.emv
NAN = float("nan")
EPS = 2.0 ** -52


def test_worked_example_and_saved_texts():
    outs, state = emv.indicator([arr(10, 12), arr(8, 10), arr(100, 200)], [], [True])
    assert bits(outs[0]) == bits([200.0]) and bits(outs[1]) == bits([9.0, 11.0])
    assert state.__getstate__() == {"inner": '{"prev_medprice":11.0}'}
    # One new bar is enough: it is compared with the stored median.
    outs = state.batch_indicator([arr(13), arr(11), arr(50)], [True])
    assert bits(outs[0]) == bits([(2.0 * (1.0 * 10000.0)) / 50.0]) and bits(outs[1]) == bits([12.0])
    state.__setstate__({"inner": "[4.5]"})
    assert state.__getstate__() == {"inner": '{"prev_medprice":4.5}'}
    for text, message in [("[]", "invalid length 0, expected struct IndicatorState with 1 element"),
                          ("[1.0,2.0]", "trailing characters"), ("{}", "missing field `prev_medprice`"),
                          ("[null]", "invalid type: null")]:
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": text})
        assert str(err.value).startswith("Deserialization failed: " + message), str(err.value)


def test_floors_and_nan_bars():
    # A flat bar whose median moves divides by nothing but uses the floor for
    # its range; zero, negative and NaN volumes use the floor as divisor; an
    # unchanged median gives 0.0.
    high = arr(10, 11, 12, 13, 13, NAN, 15, 16)
    low = arr(8, 11, 10, 11, 11, 12, 13, 14)
    vol = arr(1, 4, 0, -3, NAN, 5, 5, 5)
    (out,), _ = emv.indicator([high, low, vol], [])
    expected = [(EPS * (2.0 * 10000.0)) / 4.0, (2.0 * 0.0) / EPS, (2.0 * (1.0 * 10000.0)) / EPS,
                (2.0 * 0.0) / EPS, NAN, NAN, (2.0 * (1.0 * 10000.0)) / 5.0]
    assert bits(out) == bits(expected)


def test_lengths_texts_and_assets():
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        emv.indicator([arr(1), arr(1), arr(1)], [])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidInputs$"):
        emv.indicator([arr(1, 2), arr(1, 2), arr(1)], [])
    for opts in ([], [5.0, 6.0]):
        assert emv.min_data(opts) == 2
    assert not hasattr(emv, "simd_by_options")
    assert emv.simd_by_assets.__doc__.startswith("Calculate EMV (Ease of Movement) for multiple assets")
    assert emv.info() == {
        "name": "emv", "full_name": "Ease of Movement", "indicator_type": "Volume",
        "inputs": ["high", "low", "volume"], "options": [], "outputs": ["emv"], "optional_outputs": ["medprice"],
        "display_groups": [
            {"id": "emv", "label": "EMV", "display_type": "Indicator", "outputs": ["emv"], "offset": None},
            {"id": "medprice", "label": "Median Price", "display_type": "Overlay", "outputs": ["medprice"],
             "offset": None}]}
    rng = np.random.default_rng(4)
    assets = [[np.round(rng.uniform(10, 12, n), 2), np.round(rng.uniform(8, 10, n), 2), rng.uniform(0, 9, n)]
              for n in (2, 9, 30, 4)]
    outs, states = emv.simd_by_assets(assets, [], [True])
    for o, s, a in zip(outs, states, assets):
        single, t = emv.indicator(a, [], [True])
        assert [bits(x) for x in o] == [bits(x) for x in single] and s.__getstate__() == t.__getstate__()
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        emv.simd_by_assets([assets[0], [arr(1)] * 3], [])
