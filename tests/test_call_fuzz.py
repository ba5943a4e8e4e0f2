"""A bounded, derandomised fuzz of every entry point over every conformance row.

Series of any length up to a little past the warm-up, with NaN, infinite,
signed-zero and extreme values planted in them, one of them of the wrong
dtype, shape or layout; option sets with NaN, infinite, huge, negative or
fractional values or one value too many or too few; odd selections and lane
counts. A call either answers with 1-D float64 arrays and states that save
and restore, or raises ValueError, TypeError or RuntimeError: never another
exception, the internal error (not an Exception) or a crash."""
import numpy as np
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from rowkit import load_rows

ROWS = load_rows()
by_row = pytest.mark.parametrize("row", ROWS, ids=[r.module for r in ROWS])

FUZZ = settings(max_examples=60, derandomize=True, database=None, deadline=None,
                suppress_health_check=[HealthCheck.too_slow, HealthCheck.function_scoped_fixture])

REFUSALS = (ValueError, TypeError, RuntimeError)
ODD_VALUES = [np.nan, np.inf, -np.inf, 0.0, -0.0, 1e308, -1e308, 5e-324, -1.0]
ODD_OPTIONS = [np.nan, np.inf, -np.inf, 0.0, -0.0, -1.0, 0.5, 1.0, 1.9, 2.0, 3.7, 1e300, 2.0**63, 2.0**64]
FORMS = ["plain"] * 14 + ["float32", "int64", "strided", "2d", "list", "readonly", "none"]


@st.composite
def series(draw, row, opts):
    """The row's inputs at a drawn length, odd values planted, at times one input in an odd form."""
    try:
        short = min(row.shortest(opts), 64)
    except REFUSALS:
        short = 8
    # Mostly long enough, so that the computations run on the odd values.
    n = draw(st.integers(short, short + 24) if draw(st.integers(0, 3)) else st.integers(0, short + 24))
    arrays = row.data(n, np.random.default_rng(draw(st.integers(0, 2**16))))
    for _ in range(draw(st.integers(0, 3)) if n else 0):
        arrays[draw(st.integers(0, len(arrays) - 1))][draw(st.integers(0, n - 1))] = draw(st.sampled_from(ODD_VALUES))
    form = draw(st.sampled_from(FORMS))
    k = draw(st.integers(0, len(arrays) - 1)) if arrays else 0
    if arrays and form != "plain":
        a = arrays[k]
        arrays[k] = {
            "float32": lambda: a.clip(-3e38, 3e38).astype(np.float32),
            "int64": lambda: np.nan_to_num(a).clip(-1e18, 1e18).astype(np.int64),
            "strided": lambda: np.repeat(a, 2)[::2],
            "2d": lambda: a.reshape(1, -1),
            "list": lambda: list(a),
            "readonly": lambda: np.frombuffer(a.tobytes()),
            "none": lambda: None,
        }[form]()
    if draw(st.integers(0, 29)) == 0:
        arrays = arrays[:-1] if draw(st.booleans()) else arrays + [arrays[0] if arrays else np.zeros(3)]
    return arrays


@st.composite
def option_set(draw, row):
    opts = list(draw(st.sampled_from(row.options)))
    for i in range(len(opts)):
        if draw(st.integers(0, 7)) == 0:
            opts[i] = draw(st.sampled_from(ODD_OPTIONS))
    if draw(st.integers(0, 29)) == 0:
        opts = opts[:-1] if opts and draw(st.booleans()) else opts + [14.0]
    return opts


def selections(row):
    return st.sampled_from(list(row.selections) + [None, [True] * 4, [False], []])


def check_answer(answer):
    outputs, state = answer
    assert all(isinstance(o, np.ndarray) and o.dtype == np.float64 and o.ndim == 1 for o in outputs)
    saved = state.__getstate__()
    state.__setstate__(saved)
    assert state.__getstate__() == saved
    return state


@st.composite
def calls(draw, row):
    """One call of the row's module: name, then what to run it on."""
    paths = ["indicator", "batch"]
    if row.simd_by_assets:
        paths.append("assets")
    if row.simd_by_options:
        paths.append("options")
    path = draw(st.sampled_from(paths))
    opts = draw(option_set(row))
    sel = draw(selections(row))
    if path in ("indicator", "batch"):
        more = draw(series(row, opts)) if path == "batch" else None
        return path, draw(series(row, opts)), opts, sel, more
    count = draw(st.sampled_from([2, 4, 16, 16, 3]))
    if path == "assets":
        assets = [draw(series(row, opts)) for _ in range(min(count, 2))]
        return path, [assets[k % len(assets)] for k in range(count)], opts, sel, None
    sets = [draw(option_set(row)) for _ in range(min(count, 3))]
    return path, draw(series(row, opts)), [sets[k % len(sets)] for k in range(count)], sel, None


@by_row
@FUZZ
@given(data=st.data())
def test_entry_points_refuse_or_answer(row, data):
    path, inputs, opts, sel, more = data.draw(calls(row))
    mod = row.mod
    try:
        if path == "indicator" or path == "batch":
            state = check_answer(mod.indicator(inputs, opts, sel))
            if path == "batch":
                out = state.batch_indicator(more, sel)
                assert all(isinstance(o, np.ndarray) and o.dtype == np.float64 for o in out)
        else:
            call = row.assets_call if path == "assets" else mod.simd_by_options
            outputs, states = call(inputs, opts, sel)
            assert len(outputs) == len(states)
            for o, s in zip(outputs, states):
                check_answer((o, s))
    except REFUSALS:
        pass
