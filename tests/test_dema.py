"""DEMA's own worked examples, quirks and mends; the shared suite covers the rest."""
import math

import pytest

import kelvox
from average_checks import (arr, huge_period_is_not_enough_data, period_one_continues_bit_for_bit,
                            period_one_lines_up_in_lanes, saved, walk)
from rowkit import assert_bits_equal, assert_outputs_equal

dema = kelvox.indicators.dema


def test_worked_example_alignment_state_and_continuation():
    # alpha 0.5: every value is exact. ema2 is seeded at position 2, stepped
    # once by the warm-up; the first EMA value (position 3) comes from it.
    (d, e), state = dema.indicator([arr(1, 2, 3, 4, 5)], [3.0], [True])
    assert d.tolist() == [4.75]
    assert e.tolist() == [3.125, 4.0625]
    assert state.__getstate__() == {"inner": '{"state":{"ema1":4.0625,"ema2":3.375},"multipliers":[0.5,0.5]}'}
    d2, e2 = state.batch_indicator([arr(6)], [True])
    assert d2.tolist() == [5.859375] and e2.tolist() == [5.03125]
    # Without the selection only DEMA comes back, from indicator and from the state.
    (only,), state = dema.indicator([arr(1, 2, 3, 4, 5)], [3.0])
    assert only.tolist() == [4.75]
    assert [a.tolist() for a in state.batch_indicator([arr(6)], [False])] == [[5.859375]]


@pytest.mark.parametrize("period, n, dema_len, ema_len", [(5, 9, 1, 4), (2, 6, 4, 4), (3, 5, 1, 2), (3.9, 10, 6, 7)])
def test_output_lengths(period, n, dema_len, ema_len):
    d, e = dema.indicator([walk(n, 1)], [period], [True])[0]
    assert (len(d), len(e)) == (dema_len, ema_len)


def test_period_one_outputs_line_up_on_every_path():
    # Period 1: DEMA is the input, EMA the input from position 1 on.
    x = walk(40, 2)
    (d, e), _ = dema.indicator([x], [1.0], [True])
    assert_bits_equal(d, x)
    assert_bits_equal(e, x[1:])
    period_one_lines_up_in_lanes(dema, x, [([True], [True]), (None, None)])


def test_period_one_continues_bit_for_bit():
    period_one_continues_bit_for_bit(dema, [True])


def test_lane_examples():
    lengths = (40, 25, 25, 13)
    xs = [walk(n, n) for n in lengths]
    outs, states = dema.simd_by_assets([[x] for x in xs], [5.0], [True])
    assert [len(o[0]) for o in outs] == [32, 17, 17, 5]
    for x, o in zip(xs, outs):
        assert_outputs_equal(o, dema.indicator([x], [5.0], [True])[0])
    assert len(dema.simd_by_assets([[xs[0]], [walk(9, 1)]], [5.0])[0][1][0]) == 1
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        dema.simd_by_assets([[xs[0]], [walk(8, 1)]], [5.0])

    x = walk(20, 4)
    outs, states = dema.simd_by_options([x], [[2.0], [5.0]], [True])
    assert [len(a) for a in outs[0]] == [18, 18] and [len(a) for a in outs[1]] == [12, 15]
    assert saved(states[0])["multipliers"] == [2 / 3, 1 - 2 / 3]
    assert saved(states[1])["multipliers"] == [1 / 3, 1 - 1 / 3]
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        dema.simd_by_options([walk(8, 1)], [[2.0], [5.0]])


def test_period_is_tested_before_lengths():
    short = arr(1.0)
    with pytest.raises(ValueError, match=r"^Calculation error: Invalid options provided$"):
        dema.indicator([arr()], [0.5])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        dema.simd_by_assets([[short], [arr()]], [0.5])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
        dema.simd_by_options([arr()], [[3.0], [math.nan]])


@pytest.mark.parametrize("period", [2.0 ** 63, 2.0 ** 64, math.inf])
def test_huge_periods_need_more_data_than_any_series(period):
    # 2p - 1 would wrap for these periods; the length test saturates instead.
    huge_period_is_not_enough_data(dema, period, ValueError, r"^Calculation error: Not enough data input parameter$")


@pytest.mark.parametrize("opts, expected", [([10.0], 19), ([10.9], 19), ([1.0], 1), ([0.0], 2 ** 64 - 1),
                                            ([math.nan], 2 ** 64 - 1), ([2.0 ** 63], 2 ** 64 - 1)])
def test_min_data_wraps_as_specified(opts, expected):
    assert dema.min_data(opts) == expected


def test_info_and_texts():
    assert dema.info() == {
        "name": "dema",
        "full_name": "Double Exponential Moving Average",
        "indicator_type": "Trend",
        "inputs": ["real"],
        "options": ["period"],
        "outputs": ["dema"],
        "optional_outputs": ["ema"],
        "display_groups": [{"id": "dema_ema", "label": "EMA", "display_type": "Overlay",
                            "outputs": ["dema", "ema"], "offset": None}],
    }
    _, state = dema.indicator([walk(10, 1)], [3.0])
    assert state.get_info() == "DEMA State - internal state for Double Exponential Moving Average"
    assert type(state).__doc__ == "DEMA State wrapper for Python"
    assert repr(state).startswith("<kelvox.indicators.dema.DemaState object at ")
    assert dema.indicator.__doc__.startswith("Calculate DEMA (Double Exponential Moving Average)")
    assert dema.info.__doc__ == "Get DEMA indicator information"
    assert dema.min_data.__doc__ == "Get minimum data length required for DEMA calculation"
    assert dema.simd_by_assets.__doc__.startswith(
        "Calculate DEMA (Double Exponential Moving Average) for multiple assets using SIMD operations")
    assert not dema.simd_by_options.__doc__
    assert type(state).batch_indicator.__doc__.startswith("Continue calculation with new data")
    assert list(dema.__all__) == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "DemaState"]


def test_restored_states_take_any_values():
    _, state = dema.indicator([walk(10, 1)], [3.0])
    state.__setstate__({"inner": "[[2.0,1.0],[0.25,0.75]]"})
    assert state.__getstate__()["inner"] == '{"state":{"ema1":2.0,"ema2":1.0},"multipliers":[0.25,0.75]}'
    # ema1 = 0.75 * 2 + 0.25 * 6 = 3, ema2 = 0.75 * 1 + 0.25 * 3 = 1.5, DEMA = 4.5
    assert state.batch_indicator([arr(6)])[0].tolist() == [4.5]
    with pytest.raises(RuntimeError, match=r"^Deserialization error: invalid length 1, expected struct State "
                                           r"with 2 elements"):
        state.__setstate__({"inner": "[[2.0],[0.25,0.75]]"})
