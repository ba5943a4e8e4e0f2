"""VIDYA's own cases: the warm-up and the step against a plain reference of
their operation order, the output layout, saved texts and the refused option
sets; the shared suite covers splits, restores, lanes against single runs
(bit for bit) and the common errors."""
import json
import math
from fractions import Fraction

import numpy as np
import pytest

import kelvox
from arrays import arr, bits

vidya = kelvox.indicators.vidya
NAN = float("nan")
FLOOR = 2.220446049250313e-16


def fma(a, b, c):
    return float(Fraction(a) * Fraction(b) + Fraction(c))


def floored(var):
    d = math.sqrt(var) if var >= 0 else NAN
    return FLOOR if math.isnan(d) or d < FLOOR else d


def reference(x, s, p, alpha):
    """The five outputs, operation by operation: the plain warm-up, then the
    fused and floored step."""
    ms, ml = 1.0 / s, 1.0 / p
    ss = sq = ls = lq = 0.0
    short_sma, short_sd = [], []
    for i in range(p):
        v = x[i]
        q = v * v
        if i < s:
            ss += v
            sq += q
        else:
            o = x[i - s]
            ss += v - o
            m = ms * ss
            short_sma.append(m)
            sq += q - o * o
            var = ms * sq - m * m
            short_sd.append(math.sqrt(var) if var >= 0 else NAN)
        ls += v
        lq += q
    m_l = ml * ls
    var_l = ml * lq - m_l * m_l
    sd_l = math.sqrt(var_l) if var_l >= 0 else NAN
    ratio = 0.0
    if not abs(sd_l) < FLOOR:
        m_s = ms * ss
        var_s = ms * sq - m_s * m_s
        ratio = (math.sqrt(var_s) if var_s >= 0 else NAN) / sd_l
    if math.isnan(ratio):
        ratio = 0.0
    v = x[p - 2] + (alpha * ratio) * (x[p - 1] - x[p - 2])
    out = [[v], short_sma, [], short_sd, []]
    for t in range(p, len(x)):
        xt, xs, xl = x[t], x[t - s], x[t - p]
        ss += xt - xs
        ls += xt - xl
        sq += fma(xt, xt, -(xs * xs))
        lq += fma(xt, xt, -(xl * xl))
        m_s, m_l = ms * ss, ml * ls
        sd_s = floored(fma(sq, ms, -(m_s * m_s)))
        sd_l = floored(fma(lq, ml, -(m_l * m_l)))
        k = alpha * (sd_s / sd_l)
        v = fma(xt - v, k, v)
        for o, val in zip(out, (v, m_s, m_l, sd_s, sd_l)):
            o.append(val)
    return out


ALL = [True, True, True, True]


@pytest.mark.parametrize("x, options", [
    (arr(10, 11, 13, 12, 15, 14, 16, 18, 17, 21, 20, 19), (3.0, 5.0, 0.2)),
    (arr(1.5, 2.25, 1.75, 3.0, 2.0, 2.5, 4.0, 3.5), (2.0, 3.0, 0.5)),
    (arr(5, 5, 5, 5, 5, 5, 6, 5), (2.0, 4.0, 0.9)),
    (np.sin(np.arange(40.0)) * 100 + 1000, (4.0, 9.7, 0.25)),
])
def test_outputs_follow_the_operation_order(x, options):
    outs, _ = vidya.indicator([x], list(options), ALL)
    want = reference(list(x), int(options[0]), int(options[1]), options[2])
    assert [bits(o) for o in outs] == [bits(w) for w in want]


def test_output_lengths_and_selection():
    x = np.arange(1.0, 13.0) ** 1.3
    outs, _ = vidya.indicator([x], [3.0, 5.0, 0.2], ALL)
    assert [len(o) for o in outs] == [8, 9, 7, 9, 7]
    outs, _ = vidya.indicator([x], [3.0, 5.0, 0.2], [False, True])
    assert len(outs) == 2 and len(outs[1]) == 7
    outs, _ = vidya.indicator([x], [3.0, 5.0, 0.2], ALL + [True, True])  # extra flags ignored
    assert len(outs) == 5
    # n = p: the seed alone, no long outputs, the short ones of the warm-up.
    outs, state = vidya.indicator([x[:5]], [3.0, 5.0, 0.2], ALL)
    assert [len(o) for o in outs] == [1, 2, 2]
    (more, s_sma, l_sma, s_sd, l_sd) = state.batch_indicator([x[5:]], ALL)
    whole, _ = vidya.indicator([x], [3.0, 5.0, 0.2], ALL)
    assert bits(np.r_[outs[0], more]) == bits(whole[0]) and bits(l_sd) == bits(whole[4])
    assert bits(np.r_[outs[1], s_sma]) == bits(whole[1])


def test_constant_and_fractional_periods():
    outs, _ = vidya.indicator([np.full(12, 7.25)], [2.0, 4.0, 0.5], ALL)
    assert bits(outs[0]) == bits(np.full(9, 7.25))
    assert (outs[3][2:] >= FLOOR).all() and (outs[4] >= FLOOR).all()
    # [2.5, 2.9]: both windows hold two values, so the factor is alpha itself.
    x = arr(1, 4, 2, 8, 5, 7)
    outs, state = vidya.indicator([x], [2.5, 2.9, 0.5], ALL)
    assert [len(o) for o in outs] == [5, 4, 4, 4, 4]
    assert bits(outs[1]) == bits(outs[2]) and bits(outs[3]) == bits(outs[4])
    assert json.loads(state.__getstate__()["inner"])["periods"] == [2, 2]
    v = outs[0][0]
    for t in range(2, 6):
        v = fma(x[t] - v, 0.5, v)
        assert outs[0][t - 1] == v


@pytest.mark.parametrize("options", [
    [2.0, 2.0, 0.5], [0.0, 3.0, 0.5], [2.0, 3.0, 0.0], [2.0, 3.0, 1.0], [10.0, 3.0, 0.2],
    # NaN options fail their range tests, on every path.
    [NAN, 3.0, 0.5], [2.0, NAN, 0.5], [2.0, 3.0, NAN],
    # Long periods that truncate to 1: the seed would read before the series.
    [1.0, 1.5, 0.5], [1.2, 1.8, 0.5],
])
def test_refused_options_on_every_path(options):
    x = np.arange(20.0)
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
        vidya.indicator([x], options)
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        vidya.simd_by_assets([[x], [x]], options)
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
        vidya.simd_by_options([x], [[2.0, 3.0, 0.5], options])


def test_check_order_and_messages():
    for call, exc, message in [
        (lambda: vidya.indicator([arr(1, 2), arr(1, 2)], [2.0, 3.0, 0.5]), ValueError, "Expected 1 inputs, got 2"),
        (lambda: vidya.indicator([arr(1, 2)], [3.0, 10.0]), ValueError, "Expected 3 options, got 2"),
        (lambda: vidya.indicator([arr(1, 2)], [2.0, 3.0, 0.5]), RuntimeError,
         "Indicator calculation failed: NotEnoughData"),
        (lambda: vidya.indicator([arr(1, 2)], [10.0, 3.0, 0.2]), RuntimeError,
         "Indicator calculation failed: InvalidOptions"),
        # Lengths before options on the lane paths.
        (lambda: vidya.simd_by_assets([[arr(1, 2)], [np.arange(9.0)]], [2.0, 3.0, 2.0]), RuntimeError,
         "SIMD by assets calculation failed: NotEnoughData"),
        (lambda: vidya.simd_by_options([arr(1, 2)], [[2.0, 3.0, 2.0], [2.0, 3.0, 0.5]]), RuntimeError,
         "SIMD by options calculation failed: NotEnoughData"),
        (lambda: vidya.simd_by_options([arr(1, 2)], [[3.0, 10.0, 0.2], [3.0, 10.0]]), ValueError,
         "Option set 1 expected 3 values, got 2"),
        (lambda: vidya.simd_by_assets([[arr(1, 2)], [arr(1, 2), arr(1, 2)], [arr(1.0)], [arr(1.0)]],
                                      [3.0, 10.0, 0.2]), ValueError, "Asset 1 expected 1 inputs, got 2"),
    ]:
        with pytest.raises(exc) as e:
            call()
        assert type(e.value) is exc and str(e.value) == message


def test_min_data():
    assert vidya.min_data([3.0, 10.0, 0.2]) == 10 and vidya.min_data([3.0, 10.9]) == 10
    assert vidya.min_data([3.0, -1.0, 5.0]) == 0 and vidya.min_data([3.0, NAN, 0.2]) == 0
    with pytest.raises(ValueError, match=r"^Expected 2 options, got 1$"):
        vidya.min_data([3.0])


def test_lanes_equal_single_runs_bit_for_bit():
    rng = np.random.default_rng(3)
    xs = [50 + np.cumsum(rng.normal(size=n)) for n in (10, 60, 31, 60)]
    outs, states = vidya.simd_by_assets([[x] for x in xs], [3.0, 10.0, 0.2], ALL)
    for x, o, st in zip(xs, outs, states):
        single, single_state = vidya.indicator([x], [3.0, 10.0, 0.2], ALL)
        assert [bits(a) for a in o] == [bits(a) for a in single]
        assert st.__getstate__() == single_state.__getstate__()
    assert [len(a) for a in outs[0]] == [1, 7, 7]  # a series of exactly p values
    sets = [[3.0, 10.0, 0.2], [5.0, 20.0, 0.5], [2.0, 20.0, 0.7], [3.0, 30.0, 0.1]]
    outs, states = vidya.simd_by_options([xs[1]], sets, [False, True])
    for opts, o, st in zip(sets, outs, states):
        single, single_state = vidya.indicator([xs[1]], opts, [False, True])
        assert [bits(a) for a in o] == [bits(a) for a in single]
        assert st.__getstate__() == single_state.__getstate__()


def test_saved_states():
    x = arr(1, 2, 4, 3, 5, 6)
    _, state = vidya.indicator([x], [2.0, 3.0, 0.5])
    saved = state.__getstate__()
    inner = json.loads(saved["inner"])
    assert list(inner) == ["state", "real", "periods", "multipliers", "alpha"]
    assert list(inner["state"]) == ["short_state", "long_state", "prev_vidya"]
    assert list(inner["state"]["short_state"]) == ["sum", "sum_sq"]
    assert inner["real"] == [3.0, 5.0, 6.0] and inner["periods"] == [2, 3]
    assert inner["multipliers"] == [0.5, 1.0 / 3.0] and inner["alpha"] == 0.5
    assert inner["state"]["short_state"] == {"sum": 11.0, "sum_sq": 61.0}
    assert inner["state"]["long_state"] == {"sum": 14.0, "sum_sq": 70.0}
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        state.batch_indicator([arr()])
    assert state.__getstate__() == saved
    st = json.dumps(inner["state"], separators=(",", ":"))
    for text, message in [
        ('{}', "missing field `state`"),
        ('[' + st + ',[3.0,5.0,6.0],[2,3],[0.5,0.5]]', "invalid length 4, expected struct IndicatorState with 5 elements"),
        ('{"state":[[1.0,2.0],[1.0,2.0]]}', "invalid length 2, expected struct State with 3 elements"),
        ('{"state":' + st + ',"real":[3.0,5.0,6.0],"periods":[2,3],"multipliers":[0.5,null],"alpha":0.5}',
         "invalid type: null, expected f64"),
        ('{"state":' + st + ',"state":' + st + '}', "duplicate field `state`"),
        # A window of another length than the long period, or a short
        # window longer than the long one, would misread the series.
        ('{"state":' + st + ',"real":[5.0,6.0],"periods":[2,3],"multipliers":[0.5,0.5],"alpha":0.5}',
         "invalid length 2, expected real with 3 elements"),
        ('{"state":' + st + ',"real":[3.0,5.0,6.0],"periods":[4,3],"multipliers":[0.5,0.5],"alpha":0.5}',
         "invalid value: integer `4`, expected periods[0] at most periods[1] 3"),
        ('{"state":' + st + ',"real":[],"periods":[0,0],"multipliers":[0.5,0.5],"alpha":0.5}',
         "invalid value: integer `0`, expected period >= 1"),
    ]:
        with pytest.raises(RuntimeError) as e:
            state.__setstate__({"inner": text})
        assert str(e.value).startswith("Deserialization failed: " + message), str(e.value)
        assert state.__getstate__() == saved
    with pytest.raises(ValueError, match=r"^Missing 'inner' key in state$"):
        state.__setstate__({})
    _, other = vidya.indicator([np.arange(9.0)], [2.0, 5.0, 0.3])
    other.__setstate__(saved)
    assert bits(other.batch_indicator([arr(7, 6)])[0]) == bits(state.batch_indicator([arr(7, 6)])[0])


def test_module_face():
    assert vidya.info() == {
        "name": "vidya", "full_name": "Variable Index Dynamic Average", "indicator_type": "Trend",
        "inputs": ["real"], "options": ["short_period", "long_period", "alpha"], "outputs": ["vidya"],
        "optional_outputs": ["short_sma", "long_sma", "short_stddev", "long_stddev"],
        "display_groups": [
            {"id": "vidya", "label": "VIDYA", "display_type": "Overlay", "outputs": ["vidya"], "offset": None},
            {"id": "short_sma_long_sma", "label": "SMAs", "display_type": "Overlay",
             "outputs": ["short_sma", "long_sma"], "offset": None},
            {"id": "short_stddev_long_stddev", "label": "Standard Deviation", "display_type": "Indicator",
             "outputs": ["short_stddev", "long_stddev"], "offset": None}],
    }
    assert vidya.__all__ == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "VidyaState"]
    assert "2, 4, 8, or 16" in vidya.simd_by_assets.__doc__
    for f in (vidya.indicator, vidya.info, vidya.min_data, vidya.simd_by_options, vidya.VidyaState.batch_indicator):
        assert not f.__doc__, f
