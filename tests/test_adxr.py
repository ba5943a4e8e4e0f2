"""ADXR: its outputs against ADX, the ring of past ADX values (saved form,
restored rings refused, slot layout after the lanes), the module texts and
the mends; the shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import bits

adx = kelvox.indicators.adx
adxr = kelvox.indicators.adxr

NAN = math.nan
INF = math.inf


def bars(n, seed):
    rng = np.random.default_rng(seed)
    close = 100 + np.cumsum(rng.normal(size=n))
    return [close + rng.uniform(0.1, 1, n), close - rng.uniform(0.1, 1, n), close]


@pytest.mark.parametrize("p", [2.0, 3.0, 7.5, 14.0])
def test_adxr_is_the_mean_of_two_adx(p):
    data = bars(150, 1)
    q = int(p)
    (r, a, d, at, t), st = adxr.indicator(data, [p], [True, True, True, True])
    (a2, d2, at2, t2), _ = adx.indicator(data, [p], [True, True, True])
    assert bits(a) == bits(a2) and bits(d) == bits(d2) and bits(at) == bits(at2) and bits(t) == bits(t2)
    assert len(r) == 150 - 3 * q + 3
    # adxr[k] averages the ADX of its bar and of q - 1 bars before; from k = 1
    # on both are ADX outputs.
    want = [(a[k + q - 2] + a[k - 1]) * 0.5 for k in range(1, len(r))]
    assert bits(r[1:]) == bits(want)
    ring = json.loads(st.__getstate__()["inner"])["state"]["buffer"]
    assert ring["capacity"] == q - 1 and ring["count"] == q - 1
    assert ring["index"] == (150 - 3 * q + 3) % (q - 1)
    held = ring["vals"][ring["index"]:] + ring["vals"][:ring["index"]]
    assert bits(held) == bits(a[-(q - 1):])


def test_equal_moves_give_zero():
    k = np.arange(40.0)
    (r, a), _ = adxr.indicator([100 + k, 100 - k, np.full(40, 100.0)], [5.0], [True])
    assert not np.any(r) and not np.any(a)


def test_shapes_texts_and_min_data():
    data = bars(40, 2)
    shapes = {None: [19], (True,): [19, 25], (False, False, True): [19, 32], (True, True): [19, 25, 32],
              (True, True, True, True): [19, 25, 32, 32, 39]}
    for sel, lengths in shapes.items():
        assert [len(o) for o in adxr.indicator(data, [8.0], None if sel is None else list(sel))[0]] == lengths
    short = [x[:22] for x in data]
    assert len(adxr.indicator(short, [8.0])[0][0]) == 1
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        adxr.indicator([x[:21] for x in data], [8.0])
    assert adxr.min_data([14.0]) == 40 and adxr.min_data([14.0, 5.0]) == 40
    assert adxr.min_data([1.0]) == 1 and adxr.min_data([2.9]) == 4 and adxr.min_data([0.5]) == 0
    assert adxr.min_data([INF]) == 3 * (2 ** 64 - 2) + 1
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        adxr.min_data([])
    assert adxr.AdxrState.__doc__ is None and not hasattr(adxr.AdxrState, "get_info")
    assert adxr.info()["full_name"] == "Average Directional Movement Rating"
    assert adxr.info()["display_groups"][0] == {"id": "adxr_adx_dx", "label": "Directional Index",
                                                "display_type": "Indicator", "outputs": ["adxr", "adx", "dx"],
                                                "offset": None}


def test_periods_below_two_and_huge_ones_are_refused_everywhere():
    data = bars(40, 3)
    for p in (1.0, 1.9, NAN):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
            adxr.indicator(data, [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
            adxr.simd_by_assets([data, data], [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
            adxr.simd_by_options(data, [[3.0], [p]])
    for p in (INF, 2.0 ** 64 / 3 + 2 ** 20, 1e300):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
            adxr.indicator(data, [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
            adxr.simd_by_assets([data, data], [p])


def ring_text(state, **ring):
    saved = json.loads(state.__getstate__()["inner"])
    saved["state"]["buffer"].update(ring)
    return json.dumps(saved)


@pytest.mark.parametrize("ring, message", [
    ({"capacity": 0, "vals": [], "count": 0, "index": 0, "prev_idx": 0},
     "invalid value: integer `0`, expected capacity >= 1"),
    ({"vals": [1.0]}, "invalid length 1, expected vals with 3 elements"),
    ({"index": 3}, "invalid value: integer `3`, expected index below 3"),
    ({"count": 2}, "invalid value: integer `2`, expected count 3"),
    ({"prev_idx": 7}, "invalid value: integer `7`, expected prev_idx below 3"),
])
def test_restored_rings_are_checked(ring, message):
    data = bars(40, 4)
    _, s = adxr.indicator(data, [4.0])
    before = s.__getstate__()
    with pytest.raises(RuntimeError, match="^Deserialization failed: " + message):
        s.__setstate__({"inner": ring_text(s, **ring)})
    assert s.__getstate__() == before
    more = [x[:3] for x in bars(3, 5)]
    s.batch_indicator(more)


def test_lanes_leave_the_single_series_rings():
    assets = [bars(n, 20 + n) for n in (90, 61, 90, 75)]
    outs, states = adxr.simd_by_assets(assets, [6.0], [True])
    for o, s, a in zip(outs, states, assets):
        want, ws = adxr.indicator(a, [6.0], [True])
        assert all(bits(x) == bits(y) for x, y in zip(o, want))
        assert s.__getstate__() == ws.__getstate__()
    data = bars(5000, 6)
    periods = [[14.0], [3.0], [2.0], [30.0], [14.0], [7.0], [2.5], [9.0]]
    outs, states = adxr.simd_by_options(data, periods, [True, False, False, True])
    for o, s, p in zip(outs, states, periods):
        want, ws = adxr.indicator(data, p, [True, False, False, True])
        assert all(bits(x) == bits(y) for x, y in zip(o, want))
        assert s.__getstate__() == ws.__getstate__()
