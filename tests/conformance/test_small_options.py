"""Lane paths at the smallest options: periods of 1, 1.5 and 2, equal periods,
every selection of optional outputs. Seams such as an output that starts
before the lanes do (MACD's long EMA at signal period 1) show here; each path
answers as the single-series path does, never with the internal error. The
states those options leave restore as saved."""
import itertools

import numpy as np
import pytest

from rowkit import assert_outputs_equal, load_rows

ALL_ROWS = load_rows()
ROWS = [r for r in ALL_ROWS if r.simd_by_assets or r.simd_by_options]
SMALL = (1.0, 1.5, 2.0, 3.0)


def small_option_sets(row, rng, count=16):
    """Option sets of small values the single-series path accepts: every set
    with all options equal, then a sample of the others."""
    if not row.options[0]:
        return [()]
    n = row.n_options
    # Options that are not periods (factors in (0, 1), ...) take the row's own values too.
    values = [sorted(set(SMALL) | {o[k] for o in row.options}) for k in range(n)]
    every = list(itertools.product(*values))
    equal = [s for s in every if len(set(s)) == 1]
    rest = [s for s in every if len(set(s)) > 1]
    picks = [rest[int(i)] for i in rng.permutation(len(rest))[:count]] if rest else []
    valid = []
    for opts in equal + picks:
        try:
            data = row.data(row.shortest(opts) + 3, rng)
            row.mod.indicator(data, list(opts))
        except (ValueError, RuntimeError):
            continue
        valid.append(opts)
    return valid


def selections(row):
    k = len(row.mod.info()["optional_outputs"])
    return [None] + [list(bits) for bits in itertools.product((False, True), repeat=k)]


def single(row, data, opts, sel):
    return row.mod.indicator(data, list(opts), sel)


@pytest.mark.parametrize("row", ROWS, ids=[r.module for r in ROWS])
def test_lanes_at_the_smallest_options(row):
    rng = np.random.default_rng(21)
    sets = small_option_sets(row, rng)
    assert sets, "no small option set is valid"
    for sel in selections(row):
        for i, opts in enumerate(sets):
            k0 = row.shortest(opts)
            if row.simd_by_assets:
                # One series exactly as short as the options allow.
                assets = [row.data(k0, rng), row.data(k0 + 7, rng)]
                outs, states = row.assets_call(assets, list(opts), row.lane_sel(sel))
                for k, data in enumerate(assets):
                    expected, _ = single(row, data, opts, sel)
                    assert_outputs_equal(outs[k], expected, row.lanes, f"{row.module} {opts} {sel} asset {k}")
            if row.simd_by_options:
                other = sets[(i + 1) % len(sets)]
                pair = [list(opts), list(other)]
                data = row.data(max(k0, row.shortest(other)) + int(rng.integers(0, 4)), rng)
                outs, states = row.mod.simd_by_options(data, pair, row.lane_sel(sel))
                for k, o in enumerate(pair):
                    expected, _ = single(row, data, o, sel)
                    assert_outputs_equal(outs[k], expected, row.lanes, f"{row.module} {pair} {sel} set {k}")


@pytest.mark.parametrize("row", ALL_ROWS, ids=[r.module for r in ALL_ROWS])
def test_states_at_the_smallest_options_restore(row):
    """The checks on restored states take what the ends of the option ranges
    make: period 1's multipliers (Wilder's +0.0, a smoothing factor of 1),
    equal periods and periods that truncate alike (one alpha for both)."""
    rng = np.random.default_rng(22)
    _, target = single(row, row.data(row.shortest(row.options[0]) + 3, rng), row.options[0], None)
    for opts in small_option_sets(row, rng, count=100):
        _, state = single(row, row.data(row.shortest(opts) + 3, rng), opts, None)
        saved = state.__getstate__()
        if "null" in saved["inner"]:  # a non-finite number, which no reader takes back
            continue
        target.__setstate__(saved)
        assert target.__getstate__() == saved, (row.module, opts)
