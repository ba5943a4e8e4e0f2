"""MARKETFI's values, its null state and texts; the shared suite covers the
rest."""
import numpy as np
import pytest

import kelvox
from arrays import arr, bits

marketfi = kelvox.indicators.marketfi
NAN = float("nan")
EPS = 2.0 ** -52


def test_values_floor_and_state():
    (out,), state = marketfi.indicator([arr(3, 2, 4, 5, 6, 7), arr(1, 3, 4, 4, 4, 4), arr(4, 2, 9, 0, -1, NAN)], [])
    assert bits(out) == bits([0.5, -0.5, 0.0, 1.0 / EPS, 2.0 / EPS, 3.0 / EPS])
    assert state.__getstate__() == {"inner": "null"}
    (more,) = state.batch_indicator([arr(2), arr(1), arr(4)], [True])
    assert bits(more) == bits([0.25])
    for text in ("null", " null \n"):
        state.__setstate__({"inner": text})
    for text in ("{}", "[]"):
        with pytest.raises(RuntimeError, match=r"^Deserialization failed: invalid type: .*unit struct IndicatorState"):
            state.__setstate__({"inner": text})
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        state.batch_indicator([arr(), arr(), arr()])


def test_texts_and_assets():
    for opts in ([], [5.0, 6.0], [NAN]):
        assert marketfi.min_data(opts) == 1
    assert not hasattr(marketfi, "simd_by_options")
    assert marketfi.simd_by_assets.__doc__.startswith("Calculate MARKETFI (Market Facilitation Index)")
    assert marketfi.info() == {
        "name": "marketfi", "full_name": "Market Facilitation Index", "indicator_type": "Volume",
        "inputs": ["high", "low", "volume"], "options": [], "outputs": ["marketfi"], "optional_outputs": [],
        "display_groups": [{"id": "marketfi", "label": "MARKETFI", "display_type": "Indicator",
                            "outputs": ["marketfi"], "offset": None}]}
    rng = np.random.default_rng(8)
    assets = [[rng.uniform(10, 12, n), rng.uniform(8, 10, n), rng.uniform(-1, 9, n)] for n in (5, 1, 3, 9)]
    outs, _ = marketfi.simd_by_assets(assets, [])
    for (lane,), a in zip(outs, assets):
        assert bits(lane) == bits(marketfi.indicator(a, [])[0][0])
    with pytest.raises(ValueError, match=r"^Expected 0 options, got 1$"):
        marketfi.simd_by_assets(assets[:2], [1.0])
    with pytest.raises(ValueError, match=r"^Asset 0 expected 3 inputs, got 4$"):
        marketfi.simd_by_assets([assets[0] + [arr(1)], assets[1]], [1.0])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidInputs$"):
        marketfi.simd_by_assets([[arr(1, 2), arr(1), arr(1, 2)], [arr(), arr(), arr()]], [])
