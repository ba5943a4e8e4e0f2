"""TEMA's own worked examples, quirks and mends; the shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox
from average_checks import (arr, huge_period_is_not_enough_data, period_one_continues_bit_for_bit,
                            period_one_lines_up_in_lanes, saved, walk)
from rowkit import assert_bits_equal, assert_outputs_equal

tema = kelvox.indicators.tema


def test_worked_example_shortest_series_state_and_continuation():
    # Period 3 over the shortest series (3p - 2 = 7 values): one TEMA value,
    # p DEMA values and 2p - 2 EMA values; alpha 0.5 keeps every value exact.
    x = np.arange(1.0, 8.0)
    (t, d, e), state = tema.indicator([x], [3.0], [True, True])
    assert t.tolist() == [7.16796875]
    assert d.tolist() == [4.75, 5.859375, 6.921875]
    assert e.tolist() == [3.125, 4.0625, 5.03125, 6.015625]
    assert state.__getstate__() == {
        "inner": '{"state":{"dema_state":{"ema1":6.015625,"ema2":5.109375},"ema3":4.44921875},'
                 '"multipliers":[0.5,0.5]}'}
    (t8,) = state.batch_indicator([arr(8)])
    whole = tema.indicator([np.arange(1.0, 9.0)], [3.0])[0][0]
    assert_bits_equal(t8, whole[-1:])
    with pytest.raises(RuntimeError, match=r"^TEMA calculation error: Not enough data input parameter$"):
        tema.indicator([x[:6]], [3.0])


@pytest.mark.parametrize("sel, names", [(None, ["tema"]), ([], ["tema"]), ([True], ["tema", "dema"]),
                                        ([False, True], ["tema", "ema"]), ([True, True], ["tema", "dema", "ema"])])
def test_selection_of_the_single_series_paths(sel, names):
    x = walk(30, 1)
    full = dict(zip(["tema", "dema", "ema"], tema.indicator([x], [4.0], [True, True])[0]))
    outs, state = tema.indicator([x], [4.0], sel)
    assert_outputs_equal(outs, [full[n] for n in names])
    assert len(state.batch_indicator([x[:3]], sel)) == len(names)


@pytest.mark.parametrize("lane_sel, single_sel", [([True], [False, True]), ([False, True], [True]),
                                                  ([True, True], [True, True]), ([], None)])
def test_lane_paths_read_index_0_as_ema(lane_sel, single_sel):
    xs = [walk(n, n) for n in (20, 30, 25, 40)]
    outs, _ = tema.simd_by_assets([[x] for x in xs], [5.0], lane_sel)
    for x, o in zip(xs, outs):
        assert_outputs_equal(o, tema.indicator([x], [5.0], single_sel)[0])
    outs, _ = tema.simd_by_options([xs[3]], [[2.0], [5.0]], lane_sel)
    for p, o in zip((2.0, 5.0), outs):
        assert_outputs_equal(o, tema.indicator([xs[3]], [p], single_sel)[0])


def test_period_one_outputs_line_up_on_every_path():
    # Period 1: TEMA and DEMA are the input, EMA the input from position 1 on.
    x = walk(40, 2)
    (t, d, e), _ = tema.indicator([x], [1.0], [True, True])
    assert_bits_equal(t, x)
    assert_bits_equal(d, x)
    assert_bits_equal(e, x[1:])
    period_one_lines_up_in_lanes(tema, x, [([True, True], [True, True]), ([True], [False, True]), (None, None)])


def test_period_one_continues_bit_for_bit():
    period_one_continues_bit_for_bit(tema, [True, True])


def test_lane_examples():
    xs = [walk(n, n) for n in (20, 30, 25, 40)]
    outs, _ = tema.simd_by_assets([[x] for x in xs], [5.0])
    assert [len(o[0]) for o in outs] == [8, 18, 13, 28]
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        tema.simd_by_assets([[xs[0]], [walk(12, 1)]], [5.0])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        tema.simd_by_options([walk(27, 1)], [[2.0], [10.0]])
    x = walk(40, 6)
    outs, states = tema.simd_by_options([x], [[2.0], [3.0], [4.0], [5.0]])
    assert [len(o[0]) for o in outs] == [37, 34, 31, 28]
    for p, st in zip((2, 3, 4, 5), states):
        alpha = 2 / (p + 1)
        assert saved(st)["multipliers"] == [alpha, 1 - alpha]


def test_option_range_messages():
    x = walk(30, 7)
    for bad in (0.5, math.nan):
        with pytest.raises(ValueError, match=r"^Period must be >= 1$"):
            tema.indicator([x], [bad])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
            tema.simd_by_assets([[x], [arr()]], [bad])  # before any length
    with pytest.raises(ValueError, match=r"^TEMA requires 1 input arrays, got 2$"):
        tema.indicator([x, x], [0.5, 1.0])


@pytest.mark.parametrize("period", [2.0 ** 62, 6148914691236517206.0, 2.0 ** 64, math.inf])
def test_huge_periods_need_more_data_than_any_series(period):
    # 3p - 2 would wrap for periods from (2^64 + 2) / 3 on; the length test saturates.
    huge_period_is_not_enough_data(tema, period, RuntimeError,
                                   r"^TEMA calculation error: Not enough data input parameter$")


@pytest.mark.parametrize("opts, expected", [([5.0], 13), ([5.9], 13), ([1.0], 1), ([0.5], 2 ** 64 - 2),
                                            ([math.nan], 2 ** 64 - 2), ([2.0 ** 63], 2 ** 63 - 2)])
def test_min_data_wraps_as_specified(opts, expected):
    assert tema.min_data(opts) == expected


def test_info_and_texts():
    assert tema.info() == {
        "name": "tema",
        "full_name": "Triple Exponential Moving Average",
        "indicator_type": "Trend",
        "inputs": ["real"],
        "options": ["period"],
        "outputs": ["tema"],
        "optional_outputs": ["dema", "ema"],
        "display_groups": [{"id": "tema", "label": "EMAs", "display_type": "Overlay",
                            "outputs": ["tema", "dema", "ema"], "offset": None}],
    }
    _, state = tema.indicator([walk(10, 1)], [3.0])
    _, other = tema.indicator([walk(20, 2)], [5.0])
    assert repr(state) == repr(other) == "TemaState(internal)"
    assert state.get_info() == other.get_info() == "TEMA State - internal state for Triple Exponential Moving Average"
    assert type(state).__doc__ == "TEMA State wrapper for Python"
    assert tema.info.__doc__ == "Get TEMA info"
    assert tema.min_data.__doc__ == "Get minimum data required"
    assert "ke.indicators.tema.simd_by_assets" in tema.simd_by_assets.__doc__
    assert not tema.simd_by_options.__doc__
    assert list(tema.__all__) == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "TemaState"]
