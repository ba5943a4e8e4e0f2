"""ADX: its outputs against DX and a plain reference, the module's first-wording
texts, saved texts and the lane scheduling; the shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox
from arrays import arr, bits

adx = kelvox.indicators.adx
dx = kelvox.indicators.dx

NAN = math.nan
INF = math.inf


def bars(n, seed):
    rng = np.random.default_rng(seed)
    close = 100 + np.cumsum(rng.normal(size=n))
    return [close + rng.uniform(0.1, 1, n), close - rng.uniform(0.1, 1, n), close]


@pytest.mark.parametrize("p", [1.0, 2.0, 5.0, 14.9])
def test_dx_atr_and_tr_are_dx_outputs(p):
    data = bars(120, 1)
    (a, d, at, t), _ = adx.indicator(data, [p], [True, True, True])
    (d2, at2, t2), _ = dx.indicator(data, [p], [True, True])
    assert bits(d) == bits(d2) and bits(at) == bits(at2) and bits(t) == bits(t2)
    q = int(p)
    assert len(a) == 120 - 2 * q + 1 and len(d) == 120 - q and len(t) == 119
    if q == 1:
        # m = 0: each ADX is that bar's DX.
        assert bits(a) == bits(d)
    if q == 2:
        # m = 0.5 makes every product exact: the plain reference is the fused one.
        (plus, minus), _ = kelvox.indicators.dm.indicator(data[:2], [1.0])
        up, down = plus[0], minus[0]
        seed = abs(up - down) * 100.0 / (up + down) if up + down else 0.0
        value = (seed + d[0]) / 2.0
        want = []
        for x in d[1:]:
            value = value * 0.5 + 0.5 * x
            want.append(value)
        assert bits(a) == bits(want)


def test_equal_moves_give_zero():
    k = np.arange(40.0)
    (a, d), _ = adx.indicator([100 + k, 100 - k, np.full(40, 100.0)], [5.0], [True])
    assert not np.any(a) and not np.any(d)


def test_shapes_and_selection():
    data = bars(30, 2)
    shapes = {None: [17], (True,): [17, 23], (False, True): [17, 23], (False, False, True): [17, 29],
              (True, True, True, True): [17, 23, 23, 29]}
    for sel, lengths in shapes.items():
        assert [len(o) for o in adx.indicator(data, [7.0], None if sel is None else list(sel))[0]] == lengths
    # n = 2p: one value; n = 2p - 1: not enough.
    (a, d, at, t), _ = adx.indicator([x[:14] for x in data], [7.0], [True, True, True])
    assert [len(a), len(d), len(at), len(t)] == [1, 7, 7, 13]
    with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
        adx.indicator([x[:13] for x in data], [7.0])


def test_first_wording_texts():
    data = bars(30, 3)
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        adx.indicator(data[:2], [])
    with pytest.raises(ValueError, match=r"^ADX requires 3 input arrays, got 2$"):
        adx.indicator(data[:2], [14.0])
    with pytest.raises(ValueError, match=r"^Calculation error: Invalid options provided$"):
        adx.indicator(data, [NAN])
    with pytest.raises(ValueError, match=r"^Expected 3 inputs, got 2$"):
        adx.simd_by_options(data[:2], [[14.0], [5.0]])
    _, s = adx.indicator(data, [5.0])
    assert s.get_info() == "ADX State - internal state for Average Directional Index"
    assert type(s).__doc__ == "ADX State wrapper for Python"
    with pytest.raises(ValueError, match=r"^ADX requires 3 input arrays, got 2$"):
        s.batch_indicator(data[:2])
    empty = [x[:0] for x in data]
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        s.batch_indicator(empty)
    with pytest.raises(RuntimeError, match=r"^Calculation error: Invalid inputs provided for the indicator calculation$"):
        s.batch_indicator([data[0][:2], data[1][:2], data[2][:1]])
    with pytest.raises(RuntimeError, match=r"^Deserialization error: "):
        s.__setstate__({"inner": "{}"})
    assert adx.indicator.__doc__.startswith("Calculate ADX (Average Directional Index)\n")
    assert adx.info.__doc__ == "Get ADX indicator information"
    assert adx.min_data.__doc__ == "Get minimum data length required for ADX calculation"
    assert "Continue calculation with new data" in type(s).batch_indicator.__doc__
    assert adx.info()["display_groups"] == [
        {"id": "adx_dx", "label": "Directional Index", "display_type": "Indicator", "outputs": ["adx", "dx"],
         "offset": None},
        {"id": "true_range", "label": "True Range", "display_type": "Indicator", "outputs": ["atr", "tr"],
         "offset": None}]
    assert adx.min_data([14.0]) == 28 and adx.min_data([14.7]) == 28 and adx.min_data([-1.0]) == 0
    assert adx.min_data([NAN]) == 0 and adx.min_data([INF]) == 2 * (2 ** 64 - 1)
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        adx.min_data([14.0, 1.0])


def test_saved_text_and_huge_periods():
    data = bars(30, 4)
    _, s = adx.indicator(data, [5.0])
    text = s.__getstate__()["inner"]
    assert text.startswith('{"state":{"dx_state":{"di_state":{"dmup":')
    assert '"atr_state":{"atr":' in text and '},"adx":' in text
    assert text.endswith('"multipliers":[0.8,0.19999999999999996]}')
    s.__setstate__({"inner": text})
    assert s.__getstate__()["inner"] == text
    for p in (INF, 2.0 ** 63, 1e300):
        with pytest.raises(ValueError, match=r"^Calculation error: Not enough data input parameter$"):
            adx.indicator(data, [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
            adx.simd_by_options(data, [[3.0], [p]])


def test_lane_scheduling_examples():
    data = bars(100, 5)
    outs, states = adx.simd_by_options(data, [[14.0], [5.0], [14.0], [10.0]], [True, True, True])
    assert [len(o[0]) for o in outs] == [73, 91, 73, 81]
    for o, s, p in zip(outs, states, (14.0, 5.0, 14.0, 10.0)):
        want, ws = adx.indicator(data, [p], [True, True, True])
        assert all(bits(x) == bits(y) for x, y in zip(o, want))
        assert s.__getstate__() == ws.__getstate__()
    assets = [bars(n, 10 + n) for n in (100, 60, 100, 80)]
    outs, states = adx.simd_by_assets(assets, [14.0], [False, False, True])
    assert [len(o[0]) for o in outs] == [73, 33, 73, 53]
    for o, s, a in zip(outs, states, assets):
        want, ws = adx.indicator(a, [14.0], [False, False, True])
        assert all(bits(x) == bits(y) for x, y in zip(o, want))
        assert s.__getstate__() == ws.__getstate__()
