"""The generated series themselves: deterministic, bars consistent, prices of
bars and volume never negative, and the row's edge stretches present (and the
ones it leaves out absent), so that the properties of test_conformance.py do
reach the branches they are there for."""
import numpy as np
import pytest

from rowkit import load_rows

ROWS = load_rows()
BARS = {"open", "high", "low", "close", "volume"}


def longest_nonzero_run(x):
    """Length of the longest run of one repeated value other than zero."""
    best = run = 1
    for a, b in zip(x, x[1:]):
        run = run + 1 if a == b and a != 0 else 1
        best = max(best, run)
    return best


def has_ties(x):
    """Whether a value other than zero comes back after another value (a
    plain walk's values never do; plain volume's may, so it is not asked)."""
    y = x[np.r_[True, x[1:] != x[:-1]]]
    y = y[y != 0]
    return len(np.unique(y)) < len(y)


@pytest.mark.parametrize("row", ROWS, ids=[r.module for r in ROWS])
def test_generated_series(row):
    seen = set()
    for seed in range(40):
        data = row.data(300, np.random.default_rng(seed))
        for a, b in zip(data, row.data(300, np.random.default_rng(seed))):
            np.testing.assert_array_equal(a.view(np.uint64), b.view(np.uint64))
        named = dict(zip(row.inputs, data))
        for name, x in named.items():
            assert x.dtype == np.float64 and x.shape == (300,) and np.isfinite(x).all()
            if name in BARS:
                assert (x >= 0).all() and not np.signbit(x).any(), name
            seen |= {k for k, hit in (("zero", (x == 0).any()), ("negative zero", (np.signbit(x) & (x == 0)).any()),
                                      ("negative", (x < 0).any()), ("flat", longest_nonzero_run(x) > 30),
                                      ("ties", name != "volume" and has_ties(x))) if hit}
        # Bars stay consistent with whichever of their low and high the row takes.
        for name in ("open", "close"):
            if name in named:
                assert "low" not in named or (named["low"] <= named[name]).all()
                assert "high" not in named or (named[name] <= named["high"]).all()
    # Bars and volume have neither negative values nor -0.0.
    possible = set(row.edges) - ({"negative", "negative zero"} if set(row.inputs) <= BARS else set())
    if "zero" not in row.edges:
        possible.discard("negative zero")
    assert seen == possible, f"{row.module}: generated {sorted(seen)}, expected {sorted(possible)}"
