"""The adaptive sine wave's own worked examples and mends; the shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr, fma
from average_checks import saved, walk

adaptivemsw = kelvox.indicators.adaptivemsw
hd = kelvox.indicators.homodynediscriminator


def test_first_values_and_lengths():
    x = walk(23, 1)
    (sine, lead, dc), state = adaptivemsw.indicator([x], [], [True])
    assert len(sine) == len(lead) == 1 and dc.tolist() == [0.9781200000000001]
    s = saved(state)["state"]
    assert list(s) == ["hd", "price_buf"] and s["price_buf"]["count"] == 23
    assert len(s["price_buf"]["ring"]) == len(s["price_buf"]["view"]) == 50
    for sel, count in ((None, 2), ([], 2), ([False], 2), ([True], 3)):
        assert len(adaptivemsw.indicator([x], [], sel)[0]) == count
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        adaptivemsw.indicator([x[:22]], [])
    assert adaptivemsw.min_data([]) == 23


def test_period_follows_the_homodyne_and_the_window_fills():
    x = walk(200, 2)
    (sine, lead, dc), state = adaptivemsw.indicator([x], [], [True])
    assert np.array_equal(dc, hd.indicator([x], [])[0][0])
    assert np.all(np.abs(sine) <= 1.0) and np.all(np.abs(lead) <= 1.0)
    assert saved(state)["state"]["price_buf"]["count"] == 50
    # The first transform runs over the six newest values, fused in order.
    w = x[17:23]
    re = im = 0.0
    for i in range(6):
        angle = (6.283185307179586 * (5 - i)) / 6
        re = fma(math.cos(angle), w[i], re)
        im = fma(math.sin(angle), w[i], im)
    phase = math.atan(im / re) if abs(re) > 0.001 else (-math.pi if im < 0 else math.pi)
    phase = phase + math.pi if re < 0 else phase
    phase += 1.5707963267948966
    phase = phase + 6.283185307179586 if phase < 0 else phase
    phase = phase - 6.283185307179586 if phase > 6.283185307179586 else phase
    assert sine[0] == math.sin(phase)


def test_restore_refuses_windows_outside_the_buffer():
    _, state = adaptivemsw.indicator([walk(40, 3)], [])
    before = state.__getstate__()
    for field, value, message in (("index", 50, "invalid value: integer `50`, expected index below 50"),
                                  ("count", 51, "invalid value: integer `51`, expected count at most 50"),
                                  ("count", 4, "invalid value: integer `4`, expected count >= 5")):
        bad = json.loads(before["inner"])
        bad["state"]["price_buf"][field] = value
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": json.dumps(bad, separators=(",", ":"))})
        assert str(err.value).startswith("Deserialization failed: " + message), str(err.value)
        assert state.__getstate__() == before
    # The ring reads the object form only.
    bad = json.loads(before["inner"])
    buf = bad["state"]["price_buf"]
    bad["state"]["price_buf"] = [buf["ring"], buf["view"], buf["index"], buf["count"]]
    with pytest.raises(RuntimeError) as err:
        state.__setstate__({"inner": json.dumps(bad, separators=(",", ":"))})
    assert str(err.value).startswith("Deserialization failed: invalid type: sequence"), str(err.value)


def test_lanes_against_single_runs():
    xs = [walk(n, n) for n in (23, 200, 60, 90)]
    outs, states = adaptivemsw.simd_by_assets([[x] for x in xs], [], [True])
    more = walk(20, 9)
    for x, o, st in zip(xs, outs, states):
        single, single_state = adaptivemsw.indicator([x], [], [True])
        for a, b in zip(o, single):
            np.testing.assert_allclose(a, b, rtol=1e-12, atol=1e-12)
        assert saved(st)["state"]["price_buf"] == saved(single_state)["state"]["price_buf"]
