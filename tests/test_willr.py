"""Williams %R's worked examples, saved texts and quirks; the shared suite
covers splits, restores, lanes against single runs and the common errors."""
import json

import numpy as np
import pytest

import kelvox
from arrays import arr, bits

willr = kelvox.indicators.willr
NAN = float("nan")
COUNT = "WILLR requires exactly 1 option: period"


def bars(n, seed):
    rng = np.random.default_rng(seed)
    close = 100 + np.cumsum(rng.normal(size=n))
    high = close + rng.uniform(0, 1, n)
    low = close - rng.uniform(0, 1, n)
    return [high, low, close]


def plain(h, l, c, p):
    """%R from a plain scan of every window."""
    out = []
    for j in range(p, len(h)):
        mx, mn = max(h[j - p + 1:j + 1]), min(l[j - p + 1:j + 1])
        out.append(0.0 if abs(mx - mn) < 2.0 ** -52 else ((mx - c[j]) * 100.0) / (mx - mn))
    return out


def test_worked_example_and_saved_text():
    h, l, c = arr(3, 5, 4, 6), arr(1, 2, 2, 3), arr(2, 4, 3, 5)
    (w, mn, mx), state = willr.indicator([h, l, c], [2.0], [True, True])
    assert bits(w) == bits([200.0 / 3.0, 25.0])
    assert bits(mn) == bits([1.0, 2.0, 2.0]) and bits(mx) == bits([5.0, 5.0, 6.0])
    assert state.__getstate__() == {"inner": '{"state":{"min_state":{"min":2.0,"trail":1},"max_state":'
                                              '{"max":6.0,"trail":0}},"high":[4.0,6.0],"low":[2.0,3.0],"period":2}'}
    (more,) = state.batch_indicator([arr(5.5), arr(2.5), arr(3.0)])
    assert bits(more) == bits([(6.0 - 3.0) * 100.0 / (6.0 - 2.5)])


@pytest.mark.parametrize("sel, names", [
    (None, ["willr"]), ([], ["willr"]), ([True], ["willr", "min"]), ([False, True], ["willr", "max"]),
    ([True, True, True], ["willr", "min", "max"]),
])
def test_selection(sel, names):
    h, l, c = bars(30, 1)
    outs, _ = willr.indicator([h, l, c], [14.0], sel)
    assert [len(o) for o in outs] == [16] + [17] * (len(names) - 1)


@pytest.mark.parametrize("p", [1, 2, 4, 5, 13, 14, 15, 24, 25, 29, 30, 41])
def test_every_search_width_matches_a_plain_scan(p):
    h, l, c = bars(150, p)
    # Coarse values so that extremes tie and leave their windows often.
    h, l = np.round(h), np.round(l) - 1.0
    (w,), state = willr.indicator([h, l, c], [float(p) + 0.9])
    assert bits(w) == bits(plain(h, l, c, p))
    # A 60-bar run continued by 40 bars equals one 100-bar run.
    (first,), st = willr.indicator([x[:60] for x in (h, l, c)], [float(p)])
    (rest,) = st.batch_indicator([x[60:100] for x in (h, l, c)])
    (whole,), whole_state = willr.indicator([x[:100] for x in (h, l, c)], [float(p)])
    assert bits(np.r_[first, rest]) == bits(whole)
    assert st.__getstate__() == whole_state.__getstate__()


def test_ties_flat_windows_and_the_range_floor():
    # Lows 5, 3, 4, 3 with p = 3: the newest 3 holds the minimum (trail 0).
    h, c = arr(9, 9, 9, 9, 9), arr(6, 6, 6, 6, 6)
    (w, mn), state = willr.indicator([h, arr(5, 3, 4, 3, 8), c], [3.0], [True])
    assert bits(mn) == bits([3.0, 3.0, 3.0])
    assert json.loads(state.__getstate__()["inner"])["state"]["min_state"] == {"min": 3.0, "trail": 1}
    flat = np.full(5, 7.0)
    (w,), _ = willr.indicator([flat, flat, flat], [2.0])
    assert bits(w) == bits(np.zeros(3))
    # A range of exactly 2^-52 gives the quotient, one just below it 0.
    (w,), _ = willr.indicator([arr(1 + 2.0 ** -52, 1 + 2.0 ** -52), arr(1.0, 1.0), arr(1.0, 1.0)], [1.0])
    assert bits(w) == bits([100.0])
    (w,), _ = willr.indicator([arr(0.5 + 2.0 ** -53, 0.5 + 2.0 ** -53), arr(0.5, 0.5), arr(0.5, 0.5)], [1.0])
    assert bits(w) == bits([0.0])
    # Inverted bars (a low above the high) give a negative range; its
    # magnitude decides, as in every path.
    (w,), _ = willr.indicator([arr(1.0, 1.0), arr(2.0, 2.0), arr(1.5, 1.5)], [1.0])
    assert bits(w) == bits([50.0])
    lanes, _ = willr.simd_by_assets([[arr(1.0, 1.0), arr(2.0, 2.0), arr(1.5, 1.5)]] * 2, [1.0])
    assert bits(lanes[0][0]) == bits([50.0])


@pytest.mark.parametrize("args, exc, message", [
    (([arr(1, 2)] * 3, [14.0, 3.0]), ValueError, COUNT),
    (([arr(1, 2)] * 2, [14.0, 3.0]), ValueError, COUNT),  # options before inputs
    (([arr(1, 2)] * 2, [14.0]), ValueError, "WILLR requires 3 input arrays, got 2"),
    (([np.arange(14.0)] * 3, [14.0]), ValueError, "Calculation error: Not enough data input parameter"),
    (([np.arange(15.0)] * 2 + [np.arange(14.0)], [14.0]), ValueError,
     "Calculation error: Invalid inputs provided for the indicator calculation"),
    (([arr()] * 3, [0.0]), ValueError, "Calculation error: Invalid options provided"),
    (([arr()] * 3, [NAN]), ValueError, "Calculation error: Invalid options provided"),
    (([arr(1, 2)] * 3, [2.0 ** 64]), ValueError, "Calculation error: Not enough data input parameter"),
])
def test_indicator_messages_in_check_order(args, exc, message):
    with pytest.raises(exc) as e:
        willr.indicator(*args)
    assert type(e.value) is exc and str(e.value) == message


def test_min_data():
    assert willr.min_data([14.0]) == 15 and willr.min_data([14.9]) == 15
    assert willr.min_data([0.0]) == 1 and willr.min_data([-3.0]) == 1
    for opts in ([], [1.0, 2.0]):
        with pytest.raises(ValueError, match=rf"^{COUNT}$"):
            willr.min_data(opts)


def test_lane_paths():
    assets = [bars(n, n) for n in (100, 80, 60, 60)]
    outs, states = willr.simd_by_assets(assets, [14.0], [True, True])
    for a, o, s in zip(assets, outs, states):
        single, single_state = willr.indicator(a, [14.0], [True, True])
        assert [bits(x) for x in o] == [bits(x) for x in single]
        assert s.__getstate__() == single_state.__getstate__()
    outs, states = willr.simd_by_options(assets[0], [[40.0], [20.0], [10.0], [5.0]], [False, True])
    assert [len(o[0]) for o in outs] == [60, 80, 90, 95] and [len(o[1]) for o in outs] == [61, 81, 91, 96]
    assert [json.loads(s.__getstate__()["inner"])["period"] for s in states] == [40, 20, 10, 5]
    for call, message in [
        # Lengths before the period.
        (lambda: willr.simd_by_assets([[arr()] * 3, [arr(1, 2)] * 3], [0.5]), "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: willr.simd_by_assets([[arr(1.0)] * 3, [arr(1, 2)] * 3], [0.5]), "SIMD by assets calculation failed: InvalidOptions"),
        (lambda: willr.simd_by_assets([[arr(1, 2)] * 3, [arr(1, 2)] * 2 + [arr(1.0)]], [1.0]),
         "SIMD by assets calculation failed: InvalidInputs"),
        (lambda: willr.simd_by_options([arr(1, 2)] * 3, [[NAN], [2.0]]), "SIMD by options calculation failed: NotEnoughData"),
        (lambda: willr.simd_by_options([arr(1, 2, 3)] * 3, [[NAN], [2.0]]), "SIMD by options calculation failed: InvalidOptions"),
    ]:
        with pytest.raises(RuntimeError) as e:
            call()
        assert str(e.value) == message
    with pytest.raises(ValueError, match=r"^Option set 1 expected 1 values, got 2$"):
        willr.simd_by_options(assets[0], [[14.0], [10.0, 1.0]])
    with pytest.raises(ValueError, match=r"^Asset 2 expected 3 inputs, got 2$"):
        willr.simd_by_assets([assets[0], assets[1], assets[2][:2], assets[3]], [14.0])


def test_saved_states():
    h, l, c = arr(3, 5, 4, 6), arr(1, 2, 2, 3), arr(2, 4, 3, 5)
    _, state = willr.indicator([h, l, c], [2.0])
    saved = state.__getstate__()
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([arr()] * 3)
    with pytest.raises(RuntimeError, match=r"^Calculation error: Invalid inputs provided for the indicator calculation$"):
        state.batch_indicator([arr(1.0), arr(1.0), arr()])
    assert state.__getstate__() == saved
    state.__setstate__({"inner": '[[[2.0,1],[6.0,0]],[4.0,6.0],[2.0,3.0],2]'})
    assert state.__getstate__() == saved
    st = '{"min_state":{"min":2.0,"trail":1},"max_state":{"max":6.0,"trail":0}}'
    for text, message in [
        ('{"high":[4.0,6.0],"low":[2.0,3.0]}', "missing field `state`"),
        ('{"state":' + st + ',"high":[4.0,6.0]}', "missing field `low`"),
        ('{"state":' + st + ',"high":[4.0],"high":[4.0]}', "duplicate field `high`"),
        ('[' + st + ',[4.0,6.0],[2.0,3.0]]', "invalid length 3, expected struct IndicatorState with 4 elements"),
        ('{"state":[{"min":2.0,"trail":1}]}', "invalid length 1, expected struct State with 2 elements"),
        ('null', "invalid type: null, expected struct IndicatorState"),
        ('{"state":' + st + ',"high":[4.0,null],"low":[2.0,3.0],"period":2}', "invalid type: null, expected f64"),
        ('{"state":' + st + ',"high":[4.0,6.0],"low":[2.0,3.0],"period":14.0}', "invalid type: floating point"),
        # Windows, periods and trails a continuation could not use.
        ('{"state":' + st + ',"high":[6.0],"low":[2.0,3.0],"period":2}', "invalid length 1, expected high with 2 elements"),
        ('{"state":' + st + ',"high":[4.0,6.0],"low":[3.0],"period":2}', "invalid length 1, expected low with 2 elements"),
        ('{"state":' + st + ',"high":[],"low":[],"period":0}', "invalid value: integer `0`, expected period >= 1"),
        ('{"state":{"min_state":{"min":2.0,"trail":2},"max_state":{"max":6.0,"trail":0}},'
         '"high":[4.0,6.0],"low":[2.0,3.0],"period":2}', "invalid value: integer `2`, expected trail below 2"),
    ]:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": text})
        assert str(e.value).startswith("Deserialization error: " + message), str(e.value)
        assert state.__getstate__() == saved
    with pytest.raises(ValueError, match=r"^Missing 'inner' key in state$"):
        state.__setstate__({})


def test_module_face():
    assert willr.info() == {
        "name": "willr", "full_name": "Williams %R", "indicator_type": "Momentum",
        "inputs": ["high", "low", "close"], "options": ["period"], "outputs": ["willr"],
        "optional_outputs": ["min", "max"],
        "display_groups": [
            {"id": "willr", "label": "WILLR", "display_type": "Indicator", "outputs": ["willr"], "offset": None},
            {"id": "min_max", "label": "Min & Max", "display_type": "Overlay", "outputs": ["min", "max"],
             "offset": None}],
    }
    assert willr.__all__ == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "WillrState"]
    _, state = willr.indicator(bars(20, 2), [14.0])
    assert state.get_info() == "WILLR State - internal state for Williams %R"
    assert willr.WillrState.__doc__ == "WILLR State wrapper for Python"
    assert "Calculate WILLR (Williams %R)" in willr.indicator.__doc__
    assert "Calculate Williams %R for multiple assets using SIMD operations" in willr.simd_by_assets.__doc__
    assert willr.info.__doc__.endswith("Get WILLR indicator information")
    assert willr.min_data.__doc__.endswith("Get minimum data length required for WILLR calculation")
    assert not willr.simd_by_options.__doc__
    assert willr.simd_by_options.__text_signature__ == "(inputs, options, optional_outputs=None)"
