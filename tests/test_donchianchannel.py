"""The Donchian channel's worked example, saved texts and quirks; the shared
suite covers splits, restores, lanes against single runs and the common
errors."""
import json

import numpy as np
import pytest

import kelvox
from arrays import arr, bits

dc = kelvox.indicators.donchianchannel
NAN = float("nan")


def test_worked_example_and_saved_text():
    (lo, mid, up), state = dc.indicator([arr(1, 3, 2, 5), arr(0, 1, 1, 2)], [3.0])
    assert bits(lo) == bits([0.0, 1.0]) and bits(mid) == bits([1.5, 3.0]) and bits(up) == bits([3.0, 5.0])
    assert state.__getstate__() == {"inner": '{"high":[2.0,5.0],"low":[1.0,2.0],"state":{"min_state":{"min":1.0,'
                                              '"trail":1},"max_state":{"max":5.0,"trail":0}},"periods":[3,2]}'}
    assert repr(state) == "DonchianChannelState(internal)"
    # Period 1: the bar itself; empty windows in the state.
    (lo, mid, up), state = dc.indicator([arr(1, 3, 2, 5), arr(0, 1, 1, 2)], [1.9])
    assert bits(lo) == bits([0.0, 1.0, 1.0, 2.0]) and bits(mid) == bits([0.5, 2.0, 1.5, 3.5])
    assert json.loads(state.__getstate__()["inner"])["periods"] == [1, 0]
    (lo, mid, up) = state.batch_indicator([arr(4.0), arr(3.0)])
    assert bits(mid) == bits([3.5])
    # The sum is formed before halving.
    big = 1.7e308
    (_, mid, _), _ = dc.indicator([arr(big, big), arr(big, big)], [2.0])
    assert np.isinf(mid).all()


@pytest.mark.parametrize("p", [2, 5, 14, 15, 50, 51, 80])
def test_every_search_width_matches_a_plain_scan(p):
    rng = np.random.default_rng(p)
    close = np.round(100 + np.cumsum(rng.normal(size=200)))
    h, l = close + 1, close - 1
    (lo, mid, up), _ = dc.indicator([h, l], [float(p)])
    want_lo = [min(l[j:j + p]) for j in range(len(l) - p + 1)]
    want_up = [max(h[j:j + p]) for j in range(len(h) - p + 1)]
    assert bits(lo) == bits(want_lo) and bits(up) == bits(want_up)
    _, st = dc.indicator([h[:120], l[:120]], [float(p)])
    rest = st.batch_indicator([h[120:], l[120:]])
    whole, whole_state = dc.indicator([h, l], [float(p)])
    assert bits(rest[0]) == bits(whole[0][120 - p + 1:])
    assert st.__getstate__() == whole_state.__getstate__()


@pytest.mark.parametrize("args, exc, message", [
    (([arr(1, 2)] * 3, []), ValueError, "DonchianChannel requires 2 input arrays, got 3"),
    (([arr(1, 2)] * 2, []), ValueError, "Expected 1 options, got 0"),
    (([arr(1, 2)] * 2, [0.5]), ValueError, "Invalid options: period >= 1"),
    (([arr(1, 2)] * 2, [NAN]), ValueError, "Invalid options: period >= 1"),
    (([arr(1, 2)] * 2, [3.0]), RuntimeError, "DonchianChannel calculation error: Not enough data input parameter"),
    (([arr(1, 2)] * 2, [float("inf")]), RuntimeError, "DonchianChannel calculation error: Not enough data input parameter"),
    (([arr(1, 2), arr(1.0)], [1.0]), RuntimeError,
     "DonchianChannel calculation error: Invalid inputs provided for the indicator calculation"),
])
def test_indicator_messages(args, exc, message):
    with pytest.raises(exc) as e:
        dc.indicator(*args)
    assert type(e.value) is exc and str(e.value) == message


def test_min_data_and_lane_paths():
    assert dc.min_data([20.7]) == 20 and dc.min_data([-3.0]) == 0
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        dc.min_data([1.0, 2.0])
    rng = np.random.default_rng(8)
    pairs = []
    for n in (100, 80, 100, 60):
        c = 100 + np.cumsum(rng.normal(size=n))
        pairs.append([c + 1, c - 1])
    outs, states = dc.simd_by_assets(pairs, [10.0])
    assert [len(o[0]) for o in outs] == [91, 71, 91, 51]
    outs, _ = dc.simd_by_options([pairs[3][0][:50], pairs[3][1][:50]], [[5.0], [20.0], [5.0], [10.0]])
    assert [len(o[0]) for o in outs] == [46, 31, 46, 41]
    for call, message in [
        (lambda: dc.simd_by_assets([pairs[0], [arr(1, 2), arr(1.0)]], [0.5]), "SIMD by assets calculation failed: InvalidInputs"),
        (lambda: dc.simd_by_assets([pairs[0], pairs[1]], [0.5]), "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: dc.simd_by_assets([pairs[0], pairs[1]], [90.0]), "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: dc.simd_by_options(pairs[3], [[61.0], [0.5]]), "SIMD by options calculation failed: NotEnoughData"),
        (lambda: dc.simd_by_options(pairs[3], [[10.0], [NAN]]), "SIMD by options calculation failed: InvalidOptions"),
    ]:
        with pytest.raises(RuntimeError) as e:
            call()
        assert str(e.value) == message
    with pytest.raises(ValueError, match=r"^Option set 1 expected 1 values, got 2$"):
        dc.simd_by_options(pairs[0], [[10.0], [20.0, 1.0]])
    with pytest.raises(ValueError, match=r"^Expected 2 inputs, got 1$"):
        dc.simd_by_options(pairs[0][:1], [[10.0], [20.0]])


def test_saved_states():
    _, state = dc.indicator([arr(1, 3, 2, 5), arr(0, 1, 1, 2)], [3.0])
    saved = state.__getstate__()
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([arr(), arr()])
    assert state.__getstate__() == saved
    st = '{"min_state":{"min":1.0,"trail":1},"max_state":{"max":5.0,"trail":0}}'
    state.__setstate__({"inner": '[[2.0,5.0],[1.0,2.0],' + st + ',[3,2]]'})
    assert state.__getstate__() == saved
    for text, message in [
        ('{}', "missing field `high`"),
        ('[[2.0,5.0],[1.0,2.0],' + st + ']', "invalid length 3, expected struct IndicatorState with 4 elements"),
        ('{"high":[2.0,5.0],"low":[1.0,2.0],"state":[{"min":1.0,"trail":1}],"periods":[3,2]}',
         "invalid length 1, expected struct State with 2 elements"),
        # Windows, periods and trails a continuation could not use.
        ('{"high":[5.0],"low":[1.0,2.0],"state":' + st + ',"periods":[3,2]}', "invalid length 1, expected high with 2 elements"),
        ('{"high":[2.0,5.0],"low":[1.0,2.0],"state":' + st + ',"periods":[3,1]}',
         "invalid value: integer `1`, expected periods[1] equal to 2"),
        ('{"high":[],"low":[],"state":' + st + ',"periods":[0,0]}', "invalid value: integer `0`, expected period >= 1"),
        ('{"high":[2.0,5.0],"low":[1.0,2.0],"state":{"min_state":{"min":1.0,"trail":3},"max_state":{"max":5.0,'
         '"trail":0}},"periods":[3,2]}', "invalid value: integer `3`, expected trail below 3"),
    ]:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": text})
        assert str(e.value).startswith("Deserialization error: " + message), str(e.value)
        assert state.__getstate__() == saved


def test_module_face():
    assert dc.info() == {
        "name": "donchianchannel", "full_name": "Donchian Channel", "indicator_type": "Trend",
        "inputs": ["high", "low"], "options": ["period"], "outputs": ["lower", "middle", "upper"],
        "optional_outputs": [],
        "display_groups": [{"id": "donchianchannel", "label": "Donchian Channel", "display_type": "Overlay",
                            "outputs": ["lower", "middle", "upper"], "offset": None}],
    }
    assert dc.__all__ == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "DonchianChannelState"]
    _, state = dc.indicator([np.arange(5.0), np.arange(5.0)], [2.0])
    assert state.get_info() == "Donchian Channel State - internal state for Donchian Channel"
    assert dc.DonchianChannelState.__doc__ == "Donchian Channel State wrapper for Python"
    for f in (dc.indicator, dc.info, dc.min_data, dc.simd_by_assets, dc.simd_by_options,
              dc.DonchianChannelState.get_info, dc.DonchianChannelState.batch_indicator,
              dc.DonchianChannelState.__getstate__, dc.DonchianChannelState.__setstate__):
        assert f.__doc__ is None, f
        assert f.__text_signature__, f
    assert "donchianchannel" in kelvox.list_indicators()
