"""ZLEMA's own worked examples, quirks and mends; the shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox
from average_checks import (arr, assets_match_single_runs, min_data_needs_its_option, options_match_single_runs,
                            refused_restore_keeps_the_state, saved, walk)
from rowkit import assert_bits_equal

zlema = kelvox.indicators.zlema


def test_worked_example_state_and_continuation():
    (out,), state = zlema.indicator([arr(1, 2, 4)], [3])
    assert out.tolist() == [2.0, 4.0]
    assert state.__getstate__() == {
        "inner": '{"state":{"zlema":4.0,"per":0.5,"multiplier":0.5},"real":[4.0],"lag":1}'}
    assert [a.tolist() for a in state.batch_indicator([arr(6.0)])] == [[6.0]]
    assert saved(state)["real"] == [6.0]
    # Period 1: each value is x + (x - previous).
    assert zlema.indicator([arr(1, 2, 4)], [1.0])[0][0].tolist() == [3.0, 6.0]


@pytest.mark.parametrize("period, lag, shortest, alpha", [
    (1, 1, 1, 1.0), (2, 1, 1, 0.6666666666666666), (3, 1, 2, 0.5), (4, 1, 2, 0.4), (5, 2, 3, 0.3333333333333333),
    (5.9, 2, 3, 0.3333333333333333), (6, 2, 3, 0.2857142857142857), (10, 4, 5, 0.18181818181818182),
    (14, 6, 7, 0.13333333333333333), (20, 9, 10, 0.09523809523809523), (21, 10, 11, 0.09090909090909091)])
def test_derived_quantities(period, lag, shortest, alpha):
    assert zlema.min_data([period]) == shortest
    x = walk(shortest + 4, 1)
    (out,), state = zlema.indicator([x], [period])
    assert len(out) == len(x) - lag
    s = saved(state)
    assert s["lag"] == lag and len(s["real"]) == lag
    assert s["state"]["multiplier"] == alpha and s["state"]["per"] == 1.0 - alpha
    if period >= 3:
        (one,), _ = zlema.indicator([x[:shortest]], [period])
        assert len(one) == 1
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
            zlema.indicator([x[:shortest - 1]], [period])


@pytest.mark.parametrize("period", [1.0, 2.0])
def test_one_value_gives_no_output_and_a_usable_state(period):
    outs, state = zlema.indicator([arr(5.0)], [period])
    assert outs == []
    s = saved(state)
    assert (s["state"]["zlema"], s["real"], s["lag"]) == (5.0, [5.0], 1)
    x = walk(10, 2)
    joined = np.concatenate([[5.0], x])
    assert_bits_equal(state.batch_indicator([x])[0], zlema.indicator([joined], [period])[0][0])


@pytest.mark.parametrize("lanes", [2, 4, 8, 16])
def test_periods_one_and_two_in_lanes(lanes):
    # Lag 1 with a one-value series: an empty output that the lane result
    # leaves out, and a state that continues like a single run's.
    xs = [walk(n, n) for n in (1, 7, 2, 30, 1, 12, 5, 9, 40, 3, 8, 6, 25, 1, 11, 13)[:lanes]]
    for period in (1.0, 2.0):
        assets_match_single_runs(zlema, xs, [period])
    sets = [[1.0], [2.0], [3.0], [4.0], [5.9], [14.0], [1.0], [21.0]] * 2
    options_match_single_runs(zlema, walk(30, 3), sets[:lanes])


def test_lane_examples():
    outs, _ = zlema.simd_by_options([walk(20, 4)], [[5.0], [9.0]])
    assert [len(o[0]) for o in outs] == [18, 16]
    outs, _ = zlema.simd_by_assets([[walk(10, 5)], [walk(7, 6)]], [5.0])
    assert [len(o[0]) for o in outs] == [8, 5]
    # Periods 3 and 4 share the lag but not alpha.
    x = walk(15, 7)
    outs, states = zlema.simd_by_options([x], [[3.0], [4.0]])
    assert [saved(s)["state"]["multiplier"] for s in states] == [0.5, 0.4]
    assert not np.array_equal(outs[0][0], outs[1][0])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        zlema.simd_by_options([walk(9, 8)], [[3.0], [21.0]])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        zlema.simd_by_assets([[walk(9, 8)], [arr()]], [0.5])  # the period before any length


@pytest.mark.parametrize("opts, expected", [([1], 1), ([2], 1), ([3], 2), ([20, 99], 10), ([0.5], 2 ** 63),
                                            ([math.nan], 2 ** 63), ([math.inf], 2 ** 63)])
def test_min_data(opts, expected):
    assert zlema.min_data(opts) == expected


def test_min_data_without_options():
    min_data_needs_its_option(zlema)


@pytest.mark.parametrize("inner, message", [
    ('{"state":{"zlema":1.0,"per":0.5,"multiplier":0.5},"real":[],"lag":0}', "invalid value: integer `0`, expected lag >= 1"),
    ('{"state":{"zlema":1.0,"per":0.5,"multiplier":0.5},"real":[1.0],"lag":2}', "invalid length 1, expected real with 2 elements"),
    ('{"state":{"zlema":1.0,"per":0.5,"multiplier":0.5},"real":[1.0,2.0,3.0],"lag":2}', "invalid length 3, expected real with 2 elements"),
    ('[1]', "invalid type: integer `1`, expected struct State"),
])
def test_restored_state_is_checked(inner, message):
    refused_restore_keeps_the_state(zlema, inner, message)


def test_restored_state_with_a_matching_window_continues():
    _, state = zlema.indicator([walk(10, 9)], [5.0])
    # Lag 2, the multipliers of period 5: alpha 1/3.
    state.__setstate__({"inner": '[[1.0,0.6666666666666667,0.3333333333333333],[1.0,2.0],2]'})
    # x = 3, lagged 1.0: (2/3) * 1 + (1/3) * (3 + 2)
    assert state.batch_indicator([arr(3.0)])[0].tolist() == [(1.0 - 1.0 / 3.0) + (1.0 / 3.0) * 5.0]


@pytest.mark.parametrize("lag, periods", [(1, (1, 2, 3, 4)), (2, (5, 6)), (6, (13, 14))])
def test_restored_multipliers_are_those_of_a_period_with_the_lag(lag, periods):
    """The period is not kept; the lag narrows it to a few, whose multipliers
    alone are taken."""
    _, state = zlema.indicator([walk(40, 9)], [5.0])
    real = ",".join(["1.0"] * lag)
    for p in periods:
        alpha = 2.0 / (p + 1.0)
        state.__setstate__({"inner": f'[[1.0,{1.0 - alpha!r},{alpha!r}],[{real}],{lag}]'})
        assert state.batch_indicator([arr(3.0)])[0].tolist() == [(1.0 - alpha) + alpha * 5.0]
    expected = " or ".join(repr(2.0 / (p + 1.0)) for p in periods[-2:])
    if len(periods) > 2:
        expected = ", ".join(repr(2.0 / (p + 1.0)) for p in periods[:-2]) + ", " + expected
    other = 2.0 / (2 * lag + 4.0)  # period 2 lag + 3 has lag + 1
    refused_restore_keeps_the_state(
        zlema, f'[[1.0,{1.0 - other!r},{other!r}],[{real}],{lag}]',
        f"invalid value: floating point `{other!r}`, expected multiplier equal to {expected}")
    # The right multiplier with another complement.
    alpha = 2.0 / (periods[-1] + 1.0)
    refused_restore_keeps_the_state(
        zlema, f'[[1.0,0.5,{alpha!r}],[{real}],{lag}]',
        f"invalid value: floating point `0.5`, expected per equal to {1.0 - alpha!r}")


def test_texts():
    _, state = zlema.indicator([walk(10, 1)], [5.0])
    assert type(state).__doc__ is None
    assert not hasattr(state, "get_info")
    assert repr(state).startswith("<kelvox.indicators.zlema.ZlemaState object at ")
    assert not zlema.indicator.__doc__ and not zlema.info.__doc__ and not zlema.min_data.__doc__
    assert zlema.indicator.__text_signature__ == "(inputs, options, optional_outputs=None)"
    assert zlema.simd_by_assets.__doc__.startswith(
        "Calculate Zero-Lag Exponential Moving Average for multiple assets using SIMD operations")
    assert "ke.indicators.zlema.simd_by_assets(inputs, options, None)" in zlema.simd_by_assets.__doc__
    assert zlema.info()["display_groups"] == [
        {"id": "zlema", "label": "ZLEMA", "display_type": "Overlay", "outputs": ["zlema"], "offset": None}]
    assert zlema.info()["full_name"] == "Zero Lag Exponential Moving Average"
    assert list(zlema.__all__) == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "ZlemaState"]
