"""FOSC's worked examples, saved texts, quirks and mends; the shared suite
covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr
from regression_checks import lanes_agree_bit_for_bit, walk

fosc = kelvox.indicators.fosc
ALL = [True, True, True, True]
EXAMPLE_STATE = ('{"state":{"linreg_state":{"sum_x":6.0,"sum_y":9.0,"sum_xy":13.0,"per":0.16666666666666666},'
                 '"tsf":5.0},"real":[5.0,4.0],"period":3}')


def test_worked_example():
    outs, state = fosc.indicator([arr(9, 1, 2, 3, 5, 4)], [3.0], ALL)
    assert outs[0].tolist() == [20.0, -58.33333333333333]
    np.testing.assert_allclose(outs[1], [4, 19 / 3, 5], rtol=1e-15)
    np.testing.assert_allclose(outs[2], [3, 29 / 6, 4.5], rtol=1e-15)
    np.testing.assert_allclose(outs[3], [1, 1.5, 0.5], rtol=1e-15)
    np.testing.assert_allclose(outs[4], [0, 1 / 3, 3], atol=1e-15)
    assert state.__getstate__() == {"inner": EXAMPLE_STATE}
    # The lanes give the same values for inputs 5 and 4, and the same state.
    for lane_outs, states in (fosc.simd_by_assets([[arr(9, 1, 2, 3, 5, 4)]] * 2, [3.0], ALL),
                              fosc.simd_by_options([arr(9, 1, 2, 3, 5, 4)], [[3.0], [3.0]], ALL)):
        assert [o.tolist() for o in lane_outs[1]] == [o.tolist() for o in outs]
        assert states[1].__getstate__() == {"inner": EXAMPLE_STATE}


def test_lane_step_example():
    outs, states = fosc.simd_by_assets([[arr(1, 2, 3, 4, 6)], [arr(1, 2, 3, 4, 6)]], [3.0], ALL)
    assert [o.tolist() for o in outs[0]] == [
        [16.666666666666668], [5.0, 7.333333333333333], [4.0, 5.833333333333333], [1.0, 1.5],
        [1.0, 1.3333333333333333]]
    state = json.loads(states[0].__getstate__()["inner"])["state"]
    assert (state["linreg_state"]["sum_y"], state["linreg_state"]["sum_xy"], state["tsf"]) == (10.0, 16.0, 7.333333333333333)


def test_alignment_of_the_optional_outputs():
    x = walk(40, 1)
    outs, state = fosc.indicator([x], [5.0], ALL)
    assert len(outs[0]) == 34 and all(len(o) == 35 for o in outs[1:])
    # fosc k measures input p + 1 + k against the forecast made one input earlier.
    np.testing.assert_array_equal(outs[0], ((x[6:] - outs[1][:-1]) * 100.0) / x[6:])
    more = state.batch_indicator([arr(101.0, 102.0)], ALL)
    assert all(len(o) == 2 for o in more)
    assert more[0][1] == ((102.0 - more[1][0]) * 100.0) / 102.0
    assert more[0][0] == ((101.0 - outs[1][-1]) * 100.0) / 101.0
    # A split run continues bit for bit.
    (whole,), _ = fosc.indicator([x], [5.0])
    (head,), s = fosc.indicator([x[:7]], [5.0])
    assert np.array_equal(np.concatenate([head, s.batch_indicator([x[7:]])[0]]), whole)


def test_selection_of_the_intercept_only():
    x = walk(30, 2)
    for outs in (fosc.indicator([x], [5.0], [False, False, False, True])[0],
                 fosc.simd_by_assets([[x], [x]], [5.0], [False, False, False, True])[0][0]):
        assert [len(o) for o in outs] == [24, 25]


def test_zero_inputs_give_infinities_without_error():
    x = walk(30, 3)
    x[20] = 0.0
    x[24] = -0.0
    single = fosc.indicator([x], [5.0])[0][0]
    lanes = fosc.simd_by_assets([[x], [x]], [5.0])[0][0][0]
    for out in (single, lanes):
        assert np.isinf(out[20 - 6]) and np.isinf(out[24 - 6])
        assert np.isfinite(np.delete(out, [14, 18])).all()
        assert np.sign(out[14]) == -np.sign(x[19])  # (0 - forecast) / +0: the forecast's opposite sign


@pytest.mark.parametrize("sel", [None, ALL])
def test_lanes_agree_bit_for_bit(sel):
    lanes_agree_bit_for_bit("fosc", sel)


def test_lane_lengths():
    xs = [walk(20, 4), walk(50, 5)]
    outs, _ = fosc.simd_by_assets([[x] for x in xs], [14.0], ALL)
    assert [[len(o) for o in lane] for lane in outs] == [[5, 6, 6, 6, 6], [35, 36, 36, 36, 36]]
    single = fosc.indicator([xs[0]], [14.0], ALL)[0]
    assert all(o[0] == s[0] for o, s in zip(outs[0][1:], single[1:]))  # the warm-up's slot
    outs, states = fosc.simd_by_options([walk(12, 6)], [[3.0], [10.0]])
    assert [len(o[0]) for o in outs] == [8, 1]
    assert [json.loads(s.__getstate__()["inner"])["period"] for s in states] == [3, 10]
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        fosc.simd_by_assets([[walk(15, 7)], [walk(16, 7)]], [14.0])


@pytest.mark.parametrize("options, expected", [
    ([14], 16), ([14.9], 16), ([14, 3], 16), ([0.5], 2), ([math.nan], 2), ([math.inf], 2 ** 64 + 1)])
def test_min_data(options, expected):
    assert fosc.min_data(options) == expected


def test_min_data_without_the_period_and_bad_periods():
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        fosc.min_data([])
    x = walk(40, 8)
    for p, err in ((math.inf, "NotEnoughData"), (2.0 ** 64, "NotEnoughData"), (math.nan, "InvalidOptions")):
        with pytest.raises(RuntimeError, match=rf"^Indicator calculation failed: {err}$"):
            fosc.indicator([x], [p])
        with pytest.raises(RuntimeError, match=rf"^SIMD by options calculation failed: {err}$"):
            fosc.simd_by_options([x], [[3.0], [p]])


@pytest.mark.parametrize("inner, message", [
    ('{"state":{"linreg_state":{"sum_x":6.0,"sum_y":0.0,"sum_xy":0.0,"per":1.0},"tsf":1.0},"real":[],"period":0}',
     "invalid value: integer `0`, expected period >= 1"),
    ('{"state":{"linreg_state":{"sum_x":6.0,"sum_y":0.0,"sum_xy":0.0,"per":1.0},"tsf":1.0},"real":[1.0,2.0,3.0],"period":3}',
     "invalid length 3, expected real with 2 elements"),
    ('{"state":{"sum_x":6.0,"sum_y":9.0,"sum_xy":14.0,"per":1.0},"real":[4.0,5.0],"period":3}',
     "missing field `linreg_state`"),
    ('{"state":[[6.0,0.0,0.0,1.0]],"real":[1.0,2.0],"period":3}', "invalid length 1, expected struct State with 2 elements"),
    ('{"state":[[6.0,0.0,0.0],1.0],"real":[1.0,2.0],"period":3}', "invalid length 3, expected struct State with 4 elements"),
    # The fit's constants are those of the period.
    ('{"state":{"linreg_state":{"sum_x":5.0,"sum_y":0.0,"sum_xy":0.0,"per":0.16666666666666666},"tsf":1.0},'
     '"real":[1.0,2.0],"period":3}', "invalid value: floating point `5.0`, expected sum_x equal to 6.0"),
    ('{"state":{"linreg_state":{"sum_x":6.0,"sum_y":0.0,"sum_xy":0.0,"per":1.0},"tsf":1.0},'
     '"real":[1.0,2.0],"period":3}', "invalid value: floating point `1.0`, expected per equal to 0.16666666666666666"),
])
def test_refused_restores_keep_the_old_state(inner, message):
    _, state = fosc.indicator([walk(20, 9)], [3.0])
    before = state.__getstate__()
    with pytest.raises(RuntimeError) as err:
        state.__setstate__({"inner": inner})
    assert str(err.value).startswith("Deserialization failed: " + message)
    assert state.__getstate__() == before


def test_info_and_docstrings():
    assert [g["id"] for g in fosc.info()["display_groups"]] == ["fosc", "tsf_linreg_linregintercept", "linregslope"]
    assert fosc.info()["optional_outputs"] == ["tsf", "linreg", "linregslope", "linregintercept"]
    assert fosc.simd_by_assets.__doc__.splitlines()[0] == "Calculate FOSC for multiple assets using SIMD operations"
    assert "FoscState objects" in fosc.simd_by_assets.__doc__
    assert fosc.FoscState.__doc__ is None and not fosc.indicator.__doc__
