"""What the tests of dema, tema, trima and zlema share: their series, the
saved-state reader, and the checks several of them run on themselves."""
import json

import numpy as np
import pytest

from rowkit import assert_outputs_equal, price_walk
from arrays import arr


def walk(n, seed):
    return price_walk(n, np.random.default_rng(seed))


def saved(state):
    return json.loads(state.__getstate__()["inner"])


def assets_match_single_runs(mod, xs, options, lane_sel=None, single_sel=None):
    """simd_by_assets over the series `xs` gives each series the outputs and
    the state of its single-series call (`single_sel` asks that call for the
    outputs `lane_sel` asks the lanes for)."""
    outs, states = mod.simd_by_assets([[x] for x in xs], options, lane_sel)
    for k, x in enumerate(xs):
        single, st = mod.indicator([x], options, single_sel)
        assert_outputs_equal(outs[k], single, what=f"asset {k}/{len(xs)}")
        assert states[k].__getstate__() == st.__getstate__()


def options_match_single_runs(mod, x, sets, lane_sel=None, single_sel=None):
    """simd_by_options over the option sets `sets` gives each set the outputs
    and the state of its single-series call."""
    outs, states = mod.simd_by_options([x], sets, lane_sel)
    for k, options in enumerate(sets):
        single, st = mod.indicator([x], options, single_sel)
        assert_outputs_equal(outs[k], single, what=f"option set {k}/{len(sets)}")
        assert states[k].__getstate__() == st.__getstate__()


# ---------------------------------------------------------------- the EMA cascades (dema, tema)

def period_one_lines_up_in_lanes(mod, x, selections):
    """At period 1 every lane's outputs line up with its single-series
    counterpart, alone and among other periods, at every lane count, for each
    pair (lane selection, single-series selection) of `selections`."""
    xs = [walk(n, 10 + n) for n in (1, 2, 17, 40, 33, 5, 9, 12, 60, 3, 8, 19, 25, 30, 7, 11)]
    xs[3][0] = np.inf  # the seed's position is stepped again: inf * 0 turns it into NaN
    for lanes in (2, 4, 8, 16):
        for lane_sel, single_sel in selections:
            assets_match_single_runs(mod, xs[:lanes], [1.0], lane_sel, single_sel)
            periods = [[1.0], [3.0], [1.0], [2.0]] * (lanes // 2)
            options_match_single_runs(mod, x, periods[:lanes], lane_sel, single_sel)


def period_one_continues_bit_for_bit(mod, sel):
    x = walk(30, 3)
    whole = mod.indicator([x], [1.0], sel)[0]
    first, state = mod.indicator([x[:2]], [1.0], sel)
    rest = state.batch_indicator([x[2:]], sel)
    assert_outputs_equal([np.concatenate([a, b]) for a, b in zip(first, rest)], whole)


def huge_period_is_not_enough_data(mod, period, error, message):
    """A period whose minimum length would wrap needs more data than any
    series on every path; `error` and `message` are the single-series call's."""
    x = walk(50, 5)
    with pytest.raises(error, match=message):
        mod.indicator([x], [period])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        mod.simd_by_assets([[x], [x]], [period])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        mod.simd_by_options([x], [[3.0], [period]])


# ---------------------------------------------------------------- the windowed averages (trima, zlema)

def min_data_needs_its_option(mod):
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        mod.min_data([])


def refused_restore_keeps_the_state(mod, inner, message):
    """A period-5 state refuses the text `inner` with `message` and keeps
    what it held."""
    _, state = mod.indicator([walk(10, 9)], [5.0])
    before = state.__getstate__()
    with pytest.raises(RuntimeError) as err:
        state.__setstate__({"inner": inner})
    assert str(err.value).startswith("Deserialization failed: " + message)
    assert state.__getstate__() == before
