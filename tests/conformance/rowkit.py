"""Rows of the shared conformance suite and the helpers the suite runs them with.

Every indicator submodule joins the suite with one file
``tests/conformance/rows/<module>.py`` that defines ``ROW = Row(...)``.  The
suite globs that directory, so adding an indicator touches nothing else.

A minimal row (a one-input, one-option indicator of the first wording)::

    from rowkit import Row

    ROW = Row(
        module="sma",
        inputs=("real",),
        options=((3.0,), (1.0,), (7.9,), (14.0,)),
        wording="first",
        label="SMA",
    )

Fields, with their defaults:

- ``module``: submodule name under ``kelvox.indicators``.
- ``inputs``: input names in call order (must equal ``info()["inputs"]``).
  Their names choose the generated data: open/high/low/close become
  consistent bars (low <= open, close <= high), volume a non-negative series,
  anything else a price-like random walk.  ``input_kind="signed"`` asks for a
  zero-centred series instead, and ``make_inputs(n, rng)`` may replace the
  generator entirely (it returns one float64 array per input).  A quarter of
  the generated series are plain walks; the others splice in ``edges``
  (see ``edge_stretches``).
- ``edges``: the stretches spliced in: ``"flat"`` (a value held, past the
  usual periods at times; bars with open = high = low = close), ``"zero"``
  (zero runs), ``"ties"`` (values on a coarse grid, so extremes repeat),
  ``"negative"`` (a price walk mirrored below zero; signed series, bars and
  volume have no such stretch; signed series cross zero anyway, and their
  ties may land on it) and ``"negative zero"`` (-0.0 in some zero runs and
  ties).  Leave one out only where the module is not defined on it or a
  property cannot hold on it, and say why in the row.
- ``options``: a few valid option sets, each a tuple of floats (``((),)`` for
  indicators without options).  Mix short and long periods and fractional
  values that truncate.
- ``selections``: ``optional_outputs`` arguments to run every property with
  (``None`` plus, say, ``(True,)`` or ``(True, False)`` for indicators with
  optional outputs).
- ``simd_by_assets`` / ``simd_by_options``: which multi-lane entry points
  the module has.
- ``wording``: ``"first"`` (messages led by ``label``, display texts of
  errors) or ``"second"`` ("Expected {} inputs, got {}", variant names).
- ``label``: the first wording's label, as in "SMA requires 1 input arrays".
- ``indicator_value_error``: ``indicator`` raises ValueError
  "Calculation error: {}" instead of the RuntimeError of its wording.
- ``options_first``: ``indicator`` checks the option count before the input
  count.
- ``option_count_message``: the option-count message of ``indicator`` when
  it is not "Expected {} options, got {}" (a fixed text).
- ``min_data_counts``: ``min_data`` refuses a wrong option count with
  ``min_data_count_message`` (default "Expected {} options, got {}").
- ``invalid_options``: option sets of the right size that every path
  refuses (periods below 1, NaN, ...).  ``indicator`` answers with
  ValueError ``range_message`` when the module checks the range itself,
  else with its wording's InvalidOptions error; the multi-lane paths with
  "SIMD by ... calculation failed: InvalidOptions".
- ``lanes``: ``"exact"`` when multi-lane results are bit-identical to the
  single-series path, else ``(rtol, atol)`` for ``np.testing.assert_allclose``.
- ``long_lanes``: the tolerance of a row with a ``lanes`` tolerance on the
  long series (tens of thousands of steps), where running sums added in two
  orders drift further apart.
- ``warmup(options)``: the shortest input the options accept; the default
  asks the module's ``min_data``.
- ``series``: ``False`` for an indicator whose ``indicator`` and
  ``batch_indicator`` return values for the newest bar only, however many
  bars came in (the pivot point); the continuation properties then compare
  the last piece of a split run with the whole run.
- ``lane_selection(sel)``: the ``optional_outputs`` argument of the
  multi-lane paths that asks for what ``sel`` asks of ``indicator``, where
  the two read it differently (TEMA); the suite passes it to the lane paths.
- ``impossible_states``: values that no option set can leave in a saved
  state (a multiplier, step, deviation or limit outside what the options
  make), as ``(path, value)`` pairs: ``path`` the keys and indices into the
  saved JSON of ``options[0]``'s state (``("multipliers", 0)``), ``value``
  what is put there. An entry may also be a tuple of such pairs, put in
  together (a value and those that follow from it elsewhere in the state).
  Give each checked range's ends that the options cannot reach (0, -0.0, 1,
  an open bound, a value just outside a closed one) with what follows from
  them (a pair's complement), so that only the range test can refuse them
  and a loosened one shows. Restoring each is the deserialization error and
  the object keeps its state; the unchanged value at the same path restores.
- ``assets_outputs_required``: ``simd_by_assets`` has no default for
  ``optional_outputs``; the suite always passes it (see ``assets_call``)
  and checks that leaving it out is the missing-argument TypeError.
"""
from __future__ import annotations

import importlib.util
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable, Optional, Sequence

import numpy as np

import kelvox

ROWS_DIR = Path(__file__).resolve().parent / "rows"

NOT_ENOUGH_DISPLAY = "Not enough data input parameter"
INVALID_INPUTS_DISPLAY = "Invalid inputs provided for the indicator calculation"
LANE_COUNTS = (2, 4, 8, 16)


@dataclass(frozen=True)
class Row:
    module: str
    inputs: tuple
    options: tuple = ((),)
    selections: tuple = (None,)
    simd_by_assets: bool = True
    simd_by_options: bool = True
    wording: str = "second"
    label: str = ""
    indicator_value_error: bool = False
    options_first: bool = False
    option_count_message: Optional[str] = None
    min_data_counts: bool = False
    min_data_count_message: Optional[str] = None
    invalid_options: tuple = ()
    range_message: Optional[str] = None
    lanes: object = "exact"
    input_kind: str = "auto"
    make_inputs: Optional[Callable] = field(default=None, compare=False)
    edges: tuple = ("flat", "zero", "ties", "negative", "negative zero")
    long_lanes: tuple = (1e-5, 1e-9)
    warmup: Optional[Callable] = field(default=None, compare=False)
    series: bool = True
    assets_outputs_required: bool = False
    impossible_states: tuple = ()
    lane_selection: Optional[Callable] = field(default=None, compare=False)

    def __post_init__(self):
        assert self.wording in ("first", "second"), self.wording
        assert self.wording == "second" or self.label, "first wording needs a label"
        assert self.options, "give at least one valid option set"
        counts = {len(o) for o in self.options + self.invalid_options}
        assert len(counts) == 1, "option sets must have one size"
        assert set(self.edges) <= set(EDGES), self.edges

    # ------------------------------------------------------------ the module

    @property
    def mod(self):
        return getattr(kelvox.indicators, self.module)

    @property
    def n_inputs(self) -> int:
        return len(self.inputs)

    @property
    def n_options(self) -> int:
        return len(self.options[0])

    @property
    def state_class(self):
        return getattr(self.mod, self.mod.__all__[-1])

    @property
    def assets_call(self):
        """``simd_by_assets`` with ``optional_outputs`` always passed (None by default)."""
        f = self.mod.simd_by_assets
        return lambda inputs, options, sel=None: f(inputs, options, sel)

    def lane_sel(self, sel):
        return sel if self.lane_selection is None else self.lane_selection(sel)

    def shortest(self, options) -> int:
        if self.warmup is not None:
            return int(self.warmup(list(options)))
        return int(self.mod.min_data(list(options)))

    # ------------------------------------------------------------ data

    def data(self, n: int, rng: np.random.Generator) -> list:
        if self.make_inputs is not None:
            arrays = [np.ascontiguousarray(a, dtype=np.float64) for a in self.make_inputs(n, rng)]
            assert len(arrays) == self.n_inputs
            return arrays
        if self.input_kind == "signed":
            return [edge_signed(n, rng, self.edges) for _ in self.inputs]
        assert self.input_kind == "auto", self.input_kind
        bars = edge_bars(n, rng, self.edges)
        out = []
        for name in self.inputs:
            if name in bars:
                out.append(bars[name].copy())
            else:
                out.append(edge_walk(n, rng, self.edges))
        return out

    # ------------------------------------------------------------ messages

    def input_count_message(self, got: int) -> str:
        if self.wording == "first":
            return f"{self.label} requires {self.n_inputs} input arrays, got {got}"
        return f"Expected {self.n_inputs} inputs, got {got}"

    def indicator_option_message(self, got: int) -> str:
        if self.option_count_message is not None:
            return self.option_count_message
        return f"Expected {self.n_options} options, got {got}"

    def min_data_option_message(self, got: int) -> str:
        if self.min_data_count_message is not None:
            return self.min_data_count_message
        return f"Expected {self.n_options} options, got {got}"

    def indicator_error(self, variant: str, display: str):
        """(exception class, message) of ``indicator`` for an IndicatorError."""
        if self.indicator_value_error:
            return ValueError, f"Calculation error: {display}"
        if self.wording == "first":
            return RuntimeError, f"{self.label} calculation error: {display}"
        return RuntimeError, f"Indicator calculation failed: {variant}"

    def batch_error(self, variant: str, display: str) -> str:
        if self.wording == "first":
            return f"Calculation error: {display}"
        return f"Indicator calculation failed: {variant}"

    @property
    def deserialization_prefix(self) -> str:
        return "Deserialization error: " if self.wording == "first" else "Deserialization failed: "


# ---------------------------------------------------------------- generators

def price_walk(n: int, rng: np.random.Generator, start: float = 100.0) -> np.ndarray:
    steps = rng.normal(0.0, 0.01, n)
    return start * np.exp(np.cumsum(steps))


def make_bars(n: int, rng: np.random.Generator) -> dict:
    close = price_walk(n, rng)
    # Each bar opens near the previous close.
    previous = np.concatenate([close[:1], close[:-1]])
    open_ = previous * (1.0 + rng.normal(0.0, 0.003, n))
    top = np.maximum(open_, close)
    bottom = np.minimum(open_, close)
    high = top * (1.0 + rng.uniform(0.0, 0.01, n))
    low = bottom * (1.0 - rng.uniform(0.0, 0.01, n))
    volume = rng.uniform(1e3, 1e5, n).round()
    return {"open": open_, "high": high, "low": low, "close": close, "volume": volume}


# Edge stretches: runs that reach the branches plain walks never do (zero
# denominators, zero variance or range, ties for the extremum). The flat
# ones last past the usual periods now and then, so whole windows see them.
PLAIN, FLAT, ZERO, TIES, NEGATIVE = range(5)
EDGES = ("flat", "zero", "ties", "negative", "negative zero")
PLAIN_SHARE = 0.25  # of the series, left a plain walk from end to end


def edge_stretches(n: int, rng: np.random.Generator, weights, edges) -> list:
    """(start, stop, kind) cutting 0 .. n; `weights` of PLAIN .. NEGATIVE,
    the kinds that `edges` leaves out weighing nothing. Half the stretches
    are 1 to 7 values long, most others 8 to 63; one edge stretch in twenty
    runs 64 to 399 values, past the longest periods the rows use."""
    if n == 0 or rng.random() < PLAIN_SHARE:
        return [(0, n, PLAIN)]
    p = np.asarray([w if k == 0 or EDGES[k - 1] in edges else 0 for k, w in enumerate(weights)], dtype=float)
    cdf = np.cumsum(p / p.sum())
    cdf /= cdf[-1]
    out, pos = [], 0
    while pos < n:  # 64 stretches per draw keeps long series quick
        kinds = cdf.searchsorted(rng.random(64), side="right")  # rng.choice(5, 64, p=p)'s draws, quicker
        short, mid, long_ = rng.integers(1, 8, 64), rng.integers(8, 64, 64), rng.integers(64, 400, 64)
        pick = rng.random(64)
        for k, s, m, l, u in zip(kinds, short, mid, long_, pick):
            if pos >= n:
                break
            length = int(s if u < 0.5 else m if u < 0.95 or k == PLAIN else l)
            out.append((pos, min(n, pos + length), int(k)))
            pos += length
    return out


def zeros(m: int, rng: np.random.Generator, edges) -> np.ndarray:
    """A zero run; one in three mixes in -0.0 (equal, yet other bits)."""
    if rng.random() < 1 / 3 and "negative zero" in edges:
        return np.where(rng.random(m) < 0.5, -0.0, 0.0)
    return np.zeros(m)


def splice(x: np.ndarray, stretches, rng: np.random.Generator, tick, edges) -> np.ndarray:
    """Overwrites the stretches of `x` by kind; `tick(a)` is the grid of a TIES stretch from a."""
    for a, b, kind in stretches:
        if kind == FLAT:
            x[a:b] = x[a - 1] if a else x[a]
        elif kind == ZERO:
            x[a:b] = zeros(b - a, rng, edges)
        elif kind == TIES:
            t = tick(a)
            y = np.round(x[a:b] / t) * t  # -0.0 where a negative value rounds to 0
            x[a:b] = y if "negative zero" in edges else y + 0.0
        elif kind == NEGATIVE:
            x[a:b] = -x[a:b]
    return x


def edge_walk(n: int, rng: np.random.Generator, edges=EDGES) -> np.ndarray:
    """A price-like walk with flat, zero, tied and (seldom) negative stretches."""
    x = price_walk(n, rng)
    return splice(x, edge_stretches(n, rng, (9, 3, 3, 3, 2), edges), rng, lambda a: abs(x[a]) / 100, edges)


def edge_signed(n: int, rng: np.random.Generator, edges=EDGES) -> np.ndarray:
    """A zero-centred walk (negative runs of its own) with flat, zero and tied stretches."""
    x = np.cumsum(rng.normal(0.0, 1.0, n))
    return splice(x, edge_stretches(n, rng, (10, 4, 3, 3, 0), edges), rng, lambda a: 2.0, edges)


def edge_bars(n: int, rng: np.random.Generator, edges=EDGES) -> dict:
    """make_bars with stretches of flat bars (open = high = low = close), all
    zero bars, and bars on a coarse grid (ties); volume, never negative, with
    flat, zero and tied stretches of its own."""
    bars = make_bars(n, rng)
    o, h, l, c = (bars[k] for k in ("open", "high", "low", "close"))
    for a, b, kind in edge_stretches(n, rng, (10, 4, 3, 3, 0), edges):
        if kind == FLAT or kind == ZERO:
            level = 0.0 if kind == ZERO else c[a - 1] if a else c[a]
            for y in (o, h, l, c):
                y[a:b] = level
        elif kind == TIES:
            t = c[a] / 100  # floor and ceiling keep low <= open, close <= high
            l[a:b], h[a:b] = np.floor(l[a:b] / t) * t, np.ceil(h[a:b] / t) * t
            o[a:b], c[a:b] = np.round(o[a:b] / t) * t, np.round(c[a:b] / t) * t
    v = bars["volume"]
    for a, b, kind in edge_stretches(n, rng, (10, 4, 3, 3, 0), edges):
        if kind == FLAT:
            v[a:b] = v[a - 1] if a else v[a]
        elif kind == ZERO:
            v[a:b] = 0.0
        elif kind == TIES:
            v[a:b] = rng.integers(1, 4, b - a) * 1000.0
    return bars


# ---------------------------------------------------------------- impossible values

# First multipliers that no period makes, at the ends of the two kinds of
# multiplier pair (m, 1 - m). Wilder's m = (p - 1) / p lies in [0, 1): 1
# would need a period past 2^53 (and so a series of that many values), -0.0
# and anything below 0 none at all. The smoothing factor 2 / (p + 1) lies in
# (0, 1]: period 1 gives 1.
WILDER_OUTSIDE = (1.0, -0.0, -5e-324)
SMOOTHING_OUTSIDE = (0.0, -0.0, 1.0000000000000002)


def pairs_at(path: tuple, firsts) -> tuple:
    """``impossible_states`` entries putting (m, 1 - m) at ``path`` for each
    m of ``firsts``: the complement as the options compute it, so that only
    the range test on m can refuse the pair."""
    return tuple((path, [m, 1.0 - m]) for m in firsts)


# ---------------------------------------------------------------- comparison

def assert_bits_equal(actual, expected, what=""):
    """Equal bit for bit; any NaN matches any NaN, but -0.0 differs from 0.0."""
    a = np.asarray(actual)
    b = np.asarray(expected)
    assert a.dtype == np.float64 and b.dtype == np.float64, what
    assert a.shape == b.shape, f"{what}: shape {a.shape} != {b.shape}"
    na, nb = np.isnan(a), np.isnan(b)
    np.testing.assert_array_equal(na, nb, err_msg=f"{what}: NaN positions differ")
    np.testing.assert_array_equal(a[~na].view(np.uint64), b[~nb].view(np.uint64),
                                  err_msg=f"{what}: bits differ")


def assert_outputs_equal(actual: Sequence, expected: Sequence, tolerance="exact", what=""):
    assert len(actual) == len(expected), f"{what}: {len(actual)} outputs, expected {len(expected)}"
    for i, (a, b) in enumerate(zip(actual, expected)):
        if tolerance == "exact":
            assert_bits_equal(a, b, f"{what} output {i}")
        else:
            rtol, atol = tolerance
            assert np.asarray(a).shape == np.asarray(b).shape, f"{what} output {i}"
            np.testing.assert_allclose(a, b, rtol=rtol, atol=atol, equal_nan=True,
                                       err_msg=f"{what} output {i}")


# ---------------------------------------------------------------- discovery

def load_rows() -> list:
    rows = []
    for path in sorted(ROWS_DIR.glob("*.py")):
        if path.name.startswith("_"):
            continue
        spec = importlib.util.spec_from_file_location(f"conformance_row_{path.stem}", path)
        mod = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(mod)
        row = mod.ROW
        assert isinstance(row, Row), path
        assert row.module == path.stem, f"{path.name} describes {row.module}"
        rows.append(row)
    return rows
