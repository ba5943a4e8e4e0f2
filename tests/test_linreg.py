"""LINREG's and TSF's worked examples, saved texts, quirks and mends; the
shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox
from arrays import arr
from regression_checks import lanes_agree_bit_for_bit, walk

linreg = kelvox.indicators.linreg
tsf = kelvox.indicators.tsf

EXAMPLE_STATE = '{"state":{"sum_x":6.0,"sum_y":9.0,"sum_xy":14.0,"per":0.16666666666666666},"real":[4.0,5.0],"period":3}'


def test_worked_example_on_every_path():
    x = arr(1, 2, 3, 4, 5)
    outs, state = linreg.indicator([x], [3.0], [True, True])
    assert [o.tolist() for o in outs] == [[4.0, 5.0], [1.0, 1.0], [1.0, 2.0]]
    assert state.__getstate__() == {"inner": EXAMPLE_STATE}
    outs, state = tsf.indicator([x], [3.0], [True, True, True])
    assert [o.tolist() for o in outs] == [[5.0, 6.0], [4.0, 5.0], [1.0, 1.0], [1.0, 2.0]]
    assert state.__getstate__() == {"inner": EXAMPLE_STATE}
    # Small integers: the fused lane step gives the same values.
    for mod, sel, want in ((linreg, [True, True], [[4.0, 5.0], [1.0, 1.0], [1.0, 2.0]]),
                           (tsf, [True, True, True], [[5.0, 6.0], [4.0, 5.0], [1.0, 1.0], [1.0, 2.0]])):
        for outs, states in (mod.simd_by_assets([[x], [x]], [3.0], sel), mod.simd_by_options([x], [[3.0], [3.0]], sel)):
            assert [o.tolist() for o in outs[1]] == want
            assert states[1].__getstate__() == {"inner": EXAMPLE_STATE}


def test_continuation_and_the_never_read_first_value():
    x = walk(60, 1)
    (whole,), _ = tsf.indicator([x], [14.0])
    (head,), state = tsf.indicator([x[:20]], [14.0])
    (rest,) = state.batch_indicator([x[20:]])
    assert np.array_equal(np.concatenate([head, rest]), whole)
    y = x.copy()
    y[0] = 1e300
    assert np.array_equal(tsf.indicator([y], [14.0])[0][0], whole)
    # One new value keeps the window at p - 1 values.
    state.batch_indicator([arr(101.0)])
    assert len(eval(state.__getstate__()["inner"].replace("null", "None"))["real"]) == 13


@pytest.mark.parametrize("sel, names", [
    (None, ["linreg"]), ([], ["linreg"]), ([False, False], ["linreg"]), ([True], ["linreg", "linregslope"]),
    ([False, True], ["linreg", "linregintercept"]), ([True, True, True, True], ["linreg", "linregslope", "linregintercept"]),
])
def test_selections(sel, names):
    x = walk(30, 2)
    full = linreg.indicator([x], [5.0], [True, True])[0]
    by_name = dict(zip(["linreg", "linregslope", "linregintercept"], full))
    for outs in (linreg.indicator([x], [5.0], sel)[0], linreg.simd_by_options([x], [[5.0], [6.0]], sel)[0][0]):
        assert len(outs) == len(names)
        for o, n in zip(outs, names):
            np.testing.assert_allclose(o, by_name[n], rtol=1e-12)
    tsf_outs = tsf.indicator([x], [5.0], [False, False, True])[0]
    assert len(tsf_outs) == 2 and np.array_equal(tsf_outs[1], by_name["linregintercept"])


def test_tsf_optional_line_equals_linreg_in_lanes():
    x = walk(400, 3)
    xs = [[x], [walk(300, 4)]]
    (l_outs, _), (t_outs, _) = linreg.simd_by_assets(xs, [14.0], [True, True]), tsf.simd_by_assets(xs, [14.0], [True, True, True])
    for lo, to in zip(l_outs, t_outs):
        assert [a.tobytes() for a in lo] == [a.tobytes() for a in to[1:]]


@pytest.mark.parametrize("name", ["linreg", "tsf"])
@pytest.mark.parametrize("sel", [None, [True, True, True]])
def test_lanes_agree_bit_for_bit(name, sel):
    lanes_agree_bit_for_bit(name, sel)


def test_linear_series():
    t = np.arange(200.0)
    x = 3.0 + 0.25 * t
    line, slope, icpt = linreg.indicator([x], [10.0], [True, True])[0]
    np.testing.assert_allclose(line, x[10:], rtol=1e-12)
    np.testing.assert_allclose(slope, 0.25, rtol=1e-12)
    (f,), _ = tsf.indicator([x], [10.0])
    np.testing.assert_allclose(f, x[10:] + 0.25, rtol=1e-12)
    lane_f = tsf.simd_by_assets([[x], [x]], [10.0])[0][0][0]
    np.testing.assert_allclose(lane_f, x[10:] + 0.25, rtol=1e-12)


def test_period_one_is_nan_and_its_state_cannot_be_restored():
    x = walk(10, 5)
    outs, state = linreg.indicator([x], [1.0], [True, True])
    assert all(np.isnan(o).all() and len(o) == 9 for o in outs)
    assert state.__getstate__()["inner"] == '{"state":{"sum_x":1.0,"sum_y":0.0,"sum_xy":0.0,"per":null},"real":[],"period":1}'
    with pytest.raises(RuntimeError, match=r"^Deserialization failed: invalid type: null, expected f64"):
        state.__setstate__(state.__getstate__())
    lane_outs, _ = linreg.simd_by_assets([[x], [x]], [1.0], [True, True])
    assert all(np.isnan(o).all() for o in lane_outs[0])


@pytest.mark.parametrize("mod", [linreg, tsf])
@pytest.mark.parametrize("options, expected", [
    ([14], 15), ([14.9], 15), ([14, 3], 15), ([0.5], 1), ([-3], 1), ([math.nan], 1), ([math.inf], 2 ** 64),
    ([2.0 ** 64], 2 ** 64)])
def test_min_data(mod, options, expected):
    assert mod.min_data(options) == expected


@pytest.mark.parametrize("mod", [linreg, tsf])
def test_min_data_without_the_period(mod):
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        mod.min_data([])


@pytest.mark.parametrize("mod", [linreg, tsf])
def test_huge_and_nan_periods(mod):
    x = walk(40, 6)
    for p in (math.inf, 2.0 ** 64, 1e300):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
            mod.indicator([x], [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
            mod.simd_by_assets([[x], [x]], [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
            mod.simd_by_options([x], [[3.0], [p]])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
        mod.indicator([x], [math.nan])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        mod.simd_by_assets([[x], [x]], [math.nan])
    # Lengths are tested before the range on the lane paths.
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        mod.simd_by_assets([[x], [arr()]], [0.5])


def test_lane_lengths():
    xs = [walk(n, n) for n in (20, 35, 50, 50)]
    outs, states = linreg.simd_by_assets([[x] for x in xs], [14.0])
    assert [len(o[0]) for o in outs] == [6, 21, 36, 36]
    for x, s in zip(xs, states):
        assert eval(s.__getstate__()["inner"])["real"] == x[-13:].tolist()
    outs, states = tsf.simd_by_options([walk(11, 7)], [[3.0], [10.0]])
    assert [len(o[0]) for o in outs] == [8, 1]
    assert [eval(s.__getstate__()["inner"])["period"] for s in states] == [3, 10]
    _, states = tsf.simd_by_options([walk(30, 7)], [[14.9], [3.0]])
    assert eval(states[0].__getstate__()["inner"])["period"] == 14


@pytest.mark.parametrize("inner, message", [
    ('{"state":{"sum_x":6.0,"sum_y":0.0,"sum_xy":0.0,"per":1.0},"real":[],"period":0}',
     "invalid value: integer `0`, expected period >= 1"),
    ('{"state":{"sum_x":6.0,"sum_y":0.0,"sum_xy":0.0,"per":1.0},"real":[1.0],"period":3}',
     "invalid length 1, expected real with 2 elements"),
    ('{"state":[6.0,0.0,0.0],"real":[1.0,2.0],"period":3}', "invalid length 3, expected struct State with 4 elements"),
    ('{"state":{"linreg_state":{"sum_x":6.0,"sum_y":0.0,"sum_xy":0.0,"per":1.0},"tsf":1.0},"real":[1.0,2.0],"period":3}',
     "missing field `sum_x`"),
    ('[[6.0,5.0,8.0,0.5]]', "invalid length 1, expected struct IndicatorState with 3 elements"),
])
@pytest.mark.parametrize("mod", [linreg, tsf])
def test_refused_restores_keep_the_old_state(mod, inner, message):
    _, state = mod.indicator([walk(20, 8)], [3.0])
    before = state.__getstate__()
    with pytest.raises(RuntimeError) as err:
        state.__setstate__({"inner": inner})
    assert str(err.value).startswith("Deserialization failed: " + message)
    assert state.__getstate__() == before


def test_states_read_each_others_text():
    x = walk(30, 9)
    _, ls = linreg.indicator([x], [5.0])
    _, ts = tsf.indicator([x[:10]], [3.0])
    ts.__setstate__(ls.__getstate__())
    (a,) = ts.batch_indicator([arr(100.0, 101.0)])
    (b,), _ = tsf.indicator([np.concatenate([x, [100.0, 101.0]])], [5.0])
    assert np.array_equal(a, b[-2:])
    ts.__setstate__({"inner": '[[6.0,5.0,8.0,0.16666666666666666],[2.0,3.0],3]'})
    assert ts.batch_indicator([arr(4.0)])[0].tolist() == [5.0]


def test_info_and_docstrings():
    assert linreg.info()["display_groups"] == [
        {"id": "linreg_linregintercept", "label": "Regression", "display_type": "Overlay",
         "outputs": ["linreg", "linregintercept"], "offset": None},
        {"id": "linregslope", "label": "Linear Regression Slope", "display_type": "Indicator",
         "outputs": ["linregslope"], "offset": None}]
    assert tsf.info()["display_groups"][1]["label"] == "LinReg Slope"
    assert linreg.simd_by_assets.__doc__.splitlines()[0] == "Calculate LINREG for multiple assets using SIMD operations"
    assert tsf.simd_by_assets.__doc__.startswith(
        "Calculate Time Series Forecast (TSF) for multiple assets using SIMD operations")
    for mod, cls in ((linreg, "LinregState"), (tsf, "TsfState")):
        assert mod.__all__ == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", cls]
        assert not mod.indicator.__doc__ and not mod.simd_by_options.__doc__
        assert getattr(mod, cls).__doc__ is None
