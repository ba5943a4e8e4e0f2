"""Properties that every indicator submodule shares, run over every row file.

See rowkit.py for the row format; one file per indicator in rows/.
"""
import copy
import copyreg
import gc
import io
import json
import pickle

import numpy as np
import pytest

from rowkit import LANE_COUNTS, NOT_ENOUGH_DISPLAY, assert_outputs_equal, load_rows

ROWS = load_rows()
by_row = pytest.mark.parametrize("row", ROWS, ids=[r.module for r in ROWS])
ASSET_ROWS = [r for r in ROWS if r.simd_by_assets]
OPTION_ROWS = [r for r in ROWS if r.simd_by_options]


def expect(exc, message, fn, *args):
    """Calls fn(*args); it must raise exactly `exc` with exactly `message`
    (or, when `message` ends in "...", a message starting with the rest)."""
    with pytest.raises(BaseException) as info:
        fn(*args)
    assert type(info.value) is exc, f"{type(info.value).__name__}: {info.value}"
    text = str(info.value)
    if message.endswith("..."):
        assert text.startswith(message[:-3]), text
    else:
        assert text == message
    return info.value


def run(row, data, opts, sel=None):
    return row.mod.indicator(list(data), list(opts), sel)


def pad_empty(outputs, like, to_come):
    """An input exactly as long as the warm-up may give no values for some
    outputs, which the list then leaves out (RSI returns an empty list,
    VIDYA leaves out its long-window outputs): stands in an empty array for
    each output of the whole run `like` that has no values before the last
    `to_come` inputs."""
    if len(outputs) == len(like):
        return outputs
    given = iter(outputs)
    return [np.empty(0) if len(w) <= to_come else next(given) for w in like]


def fresh_state(row, rng, opts=None, extra=20):
    opts = row.options[0] if opts is None else opts
    data = row.data(row.shortest(opts) + extra, rng)
    return run(row, data, opts)[1]


def strided(a):
    """A view of `a` with a step of 2: same values twice over, not contiguous."""
    wide = np.repeat(np.asarray(a, dtype=np.float64), 2)
    view = wide[::2]
    assert not view.flags.c_contiguous or view.size <= 1
    return view


def misaligned(a):
    raw = np.zeros(a.size * 8 + 1, dtype=np.uint8)
    view = np.frombuffer(raw.data, dtype=np.float64, count=a.size, offset=1)
    assert not view.flags.aligned
    return view


# ---------------------------------------------------------------- the row itself

@by_row
def test_row_describes_the_module(row):
    info = row.mod.info()
    assert info["name"] == row.module
    assert tuple(info["inputs"]) == tuple(row.inputs)
    assert len(info["options"]) == row.n_options
    assert ("simd_by_assets" in row.mod.__all__) == row.simd_by_assets
    assert ("simd_by_options" in row.mod.__all__) == row.simd_by_options
    for opts in row.options:
        assert row.shortest(opts) >= 1


# ---------------------------------------------------------------- (a) continuation

@by_row
@pytest.mark.parametrize("seed", range(3))
def test_split_run_continues_bit_for_bit(row, seed):
    rng = np.random.default_rng(seed)
    for opts in row.options:
        for sel in row.selections:
            k0 = row.shortest(opts)
            n = k0 + 40
            data = row.data(n, rng)
            whole, _ = run(row, data, opts, sel)
            # The first piece is as short as the options allow; later pieces
            # include a one-value piece and one that ends at the last value.
            cuts = {k0, k0 + 1, n - 1, *(int(c) for c in rng.integers(k0 + 1, n, 3))}
            cuts = sorted(c for c in cuts if k0 <= c < n)
            first, state = run(row, [d[:cuts[0]] for d in data], opts, sel)
            pieces = [pad_empty(first, whole, n - cuts[0])]
            for a, b in zip(cuts, cuts[1:] + [n]):
                part = state.batch_indicator([d[a:b] for d in data], sel)
                if row.series:
                    assert all(len(p) == b - a for p in part)
                pieces.append(part)
            if not row.series:
                assert_outputs_equal(pieces[-1], whole, what=f"{row.module} {opts} cuts {cuts}")
                continue
            assert all(len(p) == len(whole) for p in pieces)
            joined = [np.concatenate([p[i] for p in pieces]) for i in range(len(whole))]
            assert_outputs_equal(joined, whole, what=f"{row.module} {opts} cuts {cuts}")


@by_row
def test_long_run_continues_bit_for_bit(row):
    """Long outputs are written in chunks around the caches; short pieces are
    not. The two ways must agree, whatever the chunk and alignment."""
    rng = np.random.default_rng(11)
    opts = row.options[-1]
    sel = row.selections[-1]
    n = (1 << 19) + 1237  # past the length from which outputs are streamed
    data = row.data(n, rng)
    whole, _ = run(row, data, opts, sel)
    k0 = row.shortest(opts) + 3
    first, state = run(row, [d[:k0] for d in data], opts, sel)
    mid = n // 2 + 1  # both continuations are short enough to be written directly
    pieces = [pad_empty(first, whole, n - k0)] + [state.batch_indicator([d[a:b] for d in data], sel)
                                          for a, b in ((k0, mid), (mid, n))]
    if not row.series:
        assert_outputs_equal(pieces[-1], whole, what=row.module)
        return
    joined = [np.concatenate([p[i] for p in pieces]) for i in range(len(whole))]
    assert_outputs_equal(joined, whole, what=row.module)


@by_row
def test_one_value_at_a_time(row):
    """Across more than two windows' worth of steps, so that whatever a state
    does to its window only now and then is seen; the state then saves the
    same text as the whole run's."""
    rng = np.random.default_rng(7)
    opts = row.options[-1]
    sel = row.selections[-1]
    k0 = row.shortest(opts)
    steps = 15 + 2 * k0
    data = row.data(k0 + steps, rng)
    whole, whole_state = run(row, data, opts, sel)
    first, state = run(row, [d[:k0] for d in data], opts, sel)
    pieces = [pad_empty(first, whole, steps)] + [state.batch_indicator([d[i:i + 1] for d in data], sel)
                        for i in range(k0, k0 + steps)]
    assert state.__getstate__() == whole_state.__getstate__(), row.module
    if not row.series:
        assert_outputs_equal(pieces[-1], whole, what=row.module)
        return
    joined = [np.concatenate([p[i] for p in pieces]) for i in range(len(whole))]
    assert_outputs_equal(joined, whole, what=row.module)


# ---------------------------------------------------------------- (b) saved states

@by_row
def test_saved_state_moves_into_another_object(row):
    rng = np.random.default_rng(11)
    for i, opts in enumerate(row.options):
        sel = row.selections[i % len(row.selections)]
        _, source = run(row, row.data(row.shortest(opts) + 9, rng), opts, sel)
        other_opts = row.options[(i + 1) % len(row.options)]
        _, target = run(row, row.data(row.shortest(other_opts) + 3, rng), other_opts, sel)
        saved = source.__getstate__()
        assert list(saved) == ["inner"] and isinstance(saved["inner"], str)
        assert target.__setstate__(saved) is None
        assert target.__getstate__() == saved
        for length in (1, 17):
            more = row.data(length, rng)
            assert_outputs_equal(target.batch_indicator(more, sel), source.batch_indicator(more, sel),
                                 what=f"{row.module} {opts}")
            assert target.__getstate__() == source.__getstate__()


@by_row
def test_saved_state_ignores_other_keys_and_restores_into_itself(row):
    rng = np.random.default_rng(12)
    state = fresh_state(row, rng)
    saved = state.__getstate__()
    twin = fresh_state(row, rng)
    twin.__setstate__({"note": "ignored", **saved, "zzz": "{"})
    state.__setstate__(state.__getstate__())
    more = row.data(10, rng)
    assert_outputs_equal(twin.batch_indicator(more), state.batch_indicator(more))


@by_row
def test_states_have_no_constructor_yet_pickle_and_copy(row):
    """Pickle at every protocol from 2 and both copies give an independent
    state that saves the same text and continues bit for bit."""
    rng = np.random.default_rng(1)
    state = fresh_state(row, rng)
    cls = row.state_class
    assert type(state) is cls and cls.__name__ == row.mod.__all__[-1]
    with pytest.raises(TypeError):
        cls()
    with pytest.raises(TypeError):
        cls.__new__(cls)
    saved = state.__getstate__()
    protocols = range(2, pickle.HIGHEST_PROTOCOL + 1)
    twins = [pickle.loads(pickle.dumps(state, protocol)) for protocol in protocols]
    twins += [copy.copy(state), copy.deepcopy(state)]
    # The state's own reduce methods give the registered reducer's recipe, so
    # a pickler with a dispatch table of its own pickles it too.
    recipe = copyreg.dispatch_table[cls](state)
    assert state.__reduce__() == recipe
    for protocol in protocols:
        assert state.__reduce_ex__(protocol) == recipe
        buffer = io.BytesIO()
        pickler = pickle.Pickler(buffer, protocol)
        pickler.dispatch_table = {}
        pickler.dump(state)
        twins.append(pickle.loads(buffer.getvalue()))
    more = [row.data(n, rng) for n in (1, 6)]
    expected = [state.batch_indicator(m) for m in more]
    for twin in twins:
        assert type(twin) is cls and twin is not state
        assert twin.__getstate__() == saved
        for m, e in zip(more, expected):
            assert_outputs_equal(twin.batch_indicator(m), e, what=row.module)
        assert twin.__getstate__() == state.__getstate__()


# ---------------------------------------------------------------- (c) lanes

@pytest.mark.parametrize("row", ASSET_ROWS, ids=[r.module for r in ASSET_ROWS])
def test_simd_by_assets_optional_outputs_default(row):
    rng = np.random.default_rng(16)
    opts = list(row.options[0])
    data = row.data(row.shortest(opts) + 5, rng)
    if row.assets_outputs_required:
        expect(TypeError, "simd_by_assets() missing required argument 'optional_outputs' (pos 3)",
               row.mod.simd_by_assets, [data, data], opts)
        outs, _ = row.mod.simd_by_assets([data, data], opts, None)
    else:
        outs, _ = row.mod.simd_by_assets([data, data], opts)
    assert_outputs_equal(outs[1], run(row, data, opts)[0], row.lanes)


@pytest.mark.parametrize("row", ASSET_ROWS, ids=[r.module for r in ASSET_ROWS])
@pytest.mark.parametrize("lanes", LANE_COUNTS)
def test_simd_by_assets_matches_single_runs(row, lanes):
    rng = np.random.default_rng(100 + lanes)
    for opts in row.options:
        for sel in row.selections:
            k0 = row.shortest(opts)
            # Ragged lengths, the first as short as the options allow.
            lengths = [k0] + [k0 + int(rng.integers(0, 30)) for _ in range(lanes - 1)]
            assets = [row.data(n, rng) for n in lengths]
            outs, states = row.assets_call(assets, list(opts), row.lane_sel(sel))
            assert len(outs) == lanes and len(states) == lanes
            more = [row.data(int(rng.integers(1, 12)), rng) for _ in range(lanes)]
            for k in range(lanes):
                single, single_state = run(row, assets[k], opts, sel)
                what = f"{row.module} {opts} asset {k}/{lanes}"
                assert_outputs_equal(outs[k], single, row.lanes, what)
                assert type(states[k]) is row.state_class
                assert_outputs_equal(states[k].batch_indicator(more[k], sel),
                                     single_state.batch_indicator(more[k], sel), row.lanes, what + " continued")


@pytest.mark.parametrize("row", OPTION_ROWS, ids=[r.module for r in OPTION_ROWS])
@pytest.mark.parametrize("lanes", LANE_COUNTS)
def test_simd_by_options_matches_single_runs(row, lanes):
    rng = np.random.default_rng(200 + lanes)
    for sel in row.selections:
        picks = rng.permutation(np.arange(lanes) % len(row.options))
        sets = [list(row.options[int(p)]) for p in picks]
        n = max(row.shortest(s) for s in sets) + int(rng.integers(0, 30))
        data = row.data(n, rng)
        outs, states = row.mod.simd_by_options(data, sets, row.lane_sel(sel))
        assert len(outs) == lanes and len(states) == lanes
        more = row.data(9, rng)
        for k, opts in enumerate(sets):
            single, single_state = run(row, data, opts, sel)
            what = f"{row.module} option set {k}/{lanes} {opts}"
            assert_outputs_equal(outs[k], single, row.lanes, what)
            assert type(states[k]) is row.state_class
            assert_outputs_equal(states[k].batch_indicator(more, sel), single_state.batch_indicator(more, sel),
                                 row.lanes, what + " continued")


@by_row
def test_lanes_match_single_runs_on_long_series(row):
    """Lane paths may pick their route by series length (whole units for
    short series, lanes or streamed outputs for long ones): long and ragged
    series must give the single-series results too."""
    if not (row.simd_by_assets or row.simd_by_options):
        pytest.skip("no multi-lane path")
    rng = np.random.default_rng(300)
    sel = row.selections[-1]
    opts = row.options[-1]
    n = (1 << 16) + 77
    # Lanes that add in another order than the single path carry running sums
    # over tens of thousands of steps here, and the generated walk falls to a
    # thousandth of its start: the two orders drift further apart than over
    # the short series the row's tolerance is set for (its long_lanes).
    tol = row.lanes if row.lanes == "exact" else row.long_lanes
    more = row.data(7, rng)

    def against_single_runs(outs, states, units):
        for k, (data, o) in enumerate(units):
            single, single_state = run(row, data, o, sel)
            what = f"{row.module} long unit {k} {o}"
            assert_outputs_equal(outs[k], single, tol, what)
            assert_outputs_equal(states[k].batch_indicator(more, sel), single_state.batch_indicator(more, sel),
                                 tol, what + " continued")

    if row.simd_by_assets:
        assets = [row.data(n + d, rng) for d in (0, 5, 1 << 19, 3)]
        against_single_runs(*row.assets_call(assets, list(opts), row.lane_sel(sel)), [(a, opts) for a in assets])
    if row.simd_by_options:
        sets = [list(row.options[0]), list(row.options[-1])]
        data = row.data(n, rng)
        against_single_runs(*row.mod.simd_by_options(data, sets, row.lane_sel(sel)), [(data, o) for o in sets])


# ---------------------------------------------------------------- (d) errors

@by_row
def test_input_count_errors(row):
    rng = np.random.default_rng(3)
    opts = list(row.options[0])
    data = row.data(row.shortest(opts) + 5, rng)
    state = fresh_state(row, rng)
    before = state.__getstate__()
    for arrays in (data[:-1], data + [data[0]]):
        expect(ValueError, row.input_count_message(len(arrays)), row.mod.indicator, arrays, opts)
        expect(ValueError, row.input_count_message(len(arrays)), state.batch_indicator, arrays)
        if row.simd_by_options:
            expect(ValueError, f"Expected {row.n_inputs} inputs, got {len(arrays)}",
                   row.mod.simd_by_options, arrays, [opts, opts])
    assert state.__getstate__() == before


@by_row
def test_option_count_errors(row):
    rng = np.random.default_rng(4)
    opts = list(row.options[0])
    data = row.data(row.shortest(opts) + 5, rng)
    wrong = [opts + [1.0]] + ([opts[:-1]] if opts else [])
    for w in wrong:
        expect(ValueError, row.indicator_option_message(len(w)), row.mod.indicator, data, w)
        if row.simd_by_assets:
            expect(ValueError, f"Expected {row.n_options} options, got {len(w)}",
                   row.assets_call, [data, data], w)
        if row.simd_by_options:
            expect(ValueError, f"Option set 1 expected {row.n_options} values, got {len(w)}",
                   row.mod.simd_by_options, data, [opts, w, opts, w])
        if row.min_data_counts:
            expect(ValueError, row.min_data_option_message(len(w)), row.mod.min_data, w)


@by_row
def test_check_order(row):
    rng = np.random.default_rng(5)
    opts = list(row.options[0])
    data = row.data(row.shortest(opts) + 5, rng)
    bad_opts = opts + [1.0]
    bad_inputs = data + [data[0]]
    first = (row.indicator_option_message(len(bad_opts)) if row.options_first
             else row.input_count_message(len(bad_inputs)))
    expect(ValueError, first, row.mod.indicator, bad_inputs, bad_opts)
    # Every conversion happens before any count check.
    expect(TypeError, "argument 'options': ...", row.mod.indicator, bad_inputs, "3")
    expect(TypeError, "argument 'optional_outputs': ...", row.mod.indicator, bad_inputs, bad_opts, [1])
    if row.simd_by_assets:
        f = row.assets_call
        expect(ValueError, "No assets provided", f, [], bad_opts)
        expect(ValueError, "SIMD by assets only supports 2, 4, 8, or 16 assets. Got 3", f, [bad_inputs] * 3, bad_opts)
        expect(ValueError, f"Asset 2 expected {row.n_inputs} inputs, got {row.n_inputs + 1}",
               f, [data, data, bad_inputs, data[:-1]], bad_opts)
        # The layout of the arrays is looked at only after every count check.
        expect(ValueError, f"Expected {row.n_options} options, got {len(bad_opts)}",
               f, [[strided(d) for d in data], data], bad_opts)
    if row.simd_by_options:
        f = row.mod.simd_by_options
        expect(ValueError, "No options provided", f, bad_inputs, [])
        expect(ValueError, "SIMD by options only supports 2, 4, 8, or 16 options. Got 3", f, bad_inputs,
               [bad_opts] * 3)
        expect(ValueError, f"Expected {row.n_inputs} inputs, got {len(bad_inputs)}", f, bad_inputs,
               [bad_opts] * 2)


@by_row
def test_invalid_options_on_every_path(row):
    rng = np.random.default_rng(15)
    valid = list(row.options[0])
    for bad in row.invalid_options:
        bad = list(bad)
        data = row.data(row.shortest(valid) + 40, rng)
        if row.range_message is not None:
            expect(ValueError, row.range_message, row.mod.indicator, data, bad)
        else:
            expect(*row.indicator_error("InvalidOptions", "Invalid options provided"), row.mod.indicator, data, bad)
        if row.simd_by_assets:
            expect(RuntimeError, "SIMD by assets calculation failed: InvalidOptions",
                   row.assets_call, [data, data], bad)
        if row.simd_by_options:
            expect(RuntimeError, "SIMD by options calculation failed: InvalidOptions",
                   row.mod.simd_by_options, data, [valid, bad, valid, valid])


@by_row
def test_lane_counts(row):
    rng = np.random.default_rng(6)
    opts = list(row.options[0])
    data = row.data(row.shortest(opts) + 5, rng)
    for n in (1, 3, 5, 6, 7, 9, 15, 17, 32):
        if row.simd_by_assets:
            expect(ValueError, f"SIMD by assets only supports 2, 4, 8, or 16 assets. Got {n}",
                   row.assets_call, [data] * n, opts)
        if row.simd_by_options:
            expect(ValueError, f"SIMD by options only supports 2, 4, 8, or 16 options. Got {n}",
                   row.mod.simd_by_options, data, [opts] * n)


@by_row
def test_conversion_errors(row):
    rng = np.random.default_rng(8)
    opts = list(row.options[0])
    data = row.data(row.shortest(opts) + 5, rng)
    state = fresh_state(row, rng)
    before = state.__getstate__()
    bad_arrays = [
        data[0].astype(np.float32),
        data[0].astype(np.int64),
        np.vstack([data[0], data[0]]),
        np.asarray(data[0], dtype=">f8"),
        data[0].tolist(),
        "abc",
        None,
    ]
    for bad in bad_arrays:
        for pos in range(row.n_inputs):
            arrays = list(data)
            arrays[pos] = bad
            expect(TypeError, "argument 'inputs': ...", row.mod.indicator, arrays, opts)
            expect(TypeError, "argument 'inputs': ...", state.batch_indicator, arrays)
            if row.simd_by_assets:
                expect(TypeError, "argument 'inputs': ...", row.assets_call, [data, arrays], opts)
            if row.simd_by_options:
                expect(TypeError, "argument 'inputs': ...", row.mod.simd_by_options, arrays, [opts, opts])
    for bad_inputs in ("abc", b"abc", 5, None, data[0]):
        expect(TypeError, "argument 'inputs': ...", row.mod.indicator, bad_inputs, opts)
        expect(TypeError, "argument 'inputs': ...", state.batch_indicator, bad_inputs)
    for bad_opts in ("abc", "", 3.0, None, ["x"], [None]):
        expect(TypeError, "argument 'options': ...", row.mod.indicator, data, bad_opts)
        expect(TypeError, "argument 'options': ...", row.mod.min_data, bad_opts)
        if row.simd_by_assets:
            expect(TypeError, "argument 'options': ...", row.assets_call, [data, data], bad_opts)
        if row.simd_by_options:
            expect(TypeError, "argument 'options': ...", row.mod.simd_by_options, data, [opts, bad_opts])
    for bad_sel in ("ab", 1, [1], [None], [True, "x"]):
        expect(TypeError, "argument 'optional_outputs': ...", row.mod.indicator, data, opts, bad_sel)
        expect(TypeError, "argument 'optional_outputs': ...", state.batch_indicator, data, bad_sel)
    assert state.__getstate__() == before


@by_row
def test_arrays_that_are_not_contiguous(row):
    rng = np.random.default_rng(9)
    opts = list(row.options[0])
    data = row.data(row.shortest(opts) + 5, rng)
    state = fresh_state(row, rng)
    message = "The given array is not contiguous or is misaligned."
    for make in (strided, misaligned):
        for pos in range(row.n_inputs):
            arrays = list(data)
            arrays[pos] = make(data[pos])
            expect(TypeError, message, row.mod.indicator, arrays, opts)
            expect(TypeError, message, state.batch_indicator, arrays)
            if row.simd_by_assets:
                expect(TypeError, message, row.assets_call, [data, data, data, arrays], opts)
            if row.simd_by_options:
                expect(TypeError, message, row.mod.simd_by_options, arrays, [opts, opts])
    # A contiguous window of a larger array is read in place.
    wide = [np.concatenate([np.full(3, np.nan), d, np.full(2, np.nan)]) for d in data]
    windows = [w[3:3 + len(d)] for w, d in zip(wide, data)]
    assert_outputs_equal(run(row, windows, opts)[0], run(row, data, opts)[0])


@by_row
def test_too_little_data(row):
    rng = np.random.default_rng(10)
    state = fresh_state(row, rng)
    before = state.__getstate__()
    empty = [np.empty(0) for _ in row.inputs]
    exc, message = row.indicator_error("NotEnoughData", NOT_ENOUGH_DISPLAY)
    for opts in row.options:
        short = row.data(row.shortest(opts) - 1, rng)
        expect(exc, message, row.mod.indicator, short, list(opts))
        expect(exc, message, row.mod.indicator, empty, list(opts))
        # An empty strided view is an empty series, not a layout error.
        expect(exc, message, row.mod.indicator, [strided(e) for e in empty], list(opts))
    expect(RuntimeError, row.batch_error("NotEnoughData", NOT_ENOUGH_DISPLAY), state.batch_indicator, empty)
    assert state.__getstate__() == before
    opts = list(row.options[0])
    data = row.data(row.shortest(opts) + 5, rng)
    if row.simd_by_assets:
        expect(RuntimeError, "SIMD by assets calculation failed: NotEnoughData",
               row.assets_call, [data, data, empty, data], opts)
    if row.simd_by_options:
        expect(RuntimeError, "SIMD by options calculation failed: NotEnoughData",
               row.mod.simd_by_options, empty, [opts, opts])


@by_row
def test_setstate_errors_leave_the_state_unchanged(row):
    rng = np.random.default_rng(13)
    state = fresh_state(row, rng)
    twin = fresh_state(row, rng)
    twin.__setstate__(state.__getstate__())
    text = state.__getstate__()["inner"]
    expect(ValueError, "Missing 'inner' key in state", state.__setstate__, {})
    expect(ValueError, "Missing 'inner' key in state", state.__setstate__, {"Inner": text, "outer": text})
    for bad in (None, [("inner", text)], "inner", {"inner": 1}, {"inner": None}, {1: text},
                {"inner": text, "x": 2}, {"inner": text.encode()}):
        expect(TypeError, "argument 'state': ...", state.__setstate__, bad)
    corrupt = ["", " ", "{", "[", "nul", text[:-1], text + " x", text + text, "\x00", "[" * 300 + "]" * 300,
               '{"inner":' + text + "}", text.replace(":", "=", 1) if ":" in text else text + ",",
               text.replace("[", "{", 1) if "[" in text else "[" + text + "]"]
    for bad in corrupt:
        expect(RuntimeError, row.deserialization_prefix + "...", state.__setstate__, {"inner": bad})
        assert state.__getstate__()["inner"] == text
    more = row.data(13, rng)
    assert_outputs_equal(state.batch_indicator(more), twin.batch_indicator(more))


def saved_states(row, rng):
    """States of every option set and selection, from each path, after runs
    of several lengths; those holding a non-finite number (saved as null,
    which no reader takes back) are left out."""
    states = []
    for opts in row.options:
        for sel in row.selections:
            k0 = row.shortest(opts)
            data = row.data(k0 + int(rng.integers(0, 50)), rng)
            _, state = run(row, data, opts, sel)
            states.append(state)
            if row.simd_by_assets:
                assets = [row.data(k0 + int(rng.integers(0, 30)), rng) for _ in range(2)]
                states += row.assets_call(assets, list(opts), sel)[1]
    if row.simd_by_options:
        for sel in row.selections:
            sets = [list(row.options[i % len(row.options)]) for i in range(4)]
            data = row.data(max(row.shortest(o) for o in sets) + 20, rng)
            states += row.mod.simd_by_options(data, sets, sel)[1]
    texts = [s.__getstate__() for s in states]
    return [t for t in texts if "null" not in t["inner"]]


@by_row
def test_every_saved_state_restores(row):
    """The checks on restored states refuse only what no computation leaves."""
    rng = np.random.default_rng(18)
    target = fresh_state(row, rng)
    for saved in saved_states(row, rng):
        target.__setstate__(saved)
        assert target.__getstate__() == saved, row.module


def set_path(doc, path, value):
    for key in path[:-1]:
        doc = doc[key]
    doc[path[-1]]  # the path must name a value that is there
    doc[path[-1]] = value


def edits(entry):
    """The (path, value) pairs of an `impossible_states` entry: the entry
    itself, or the pairs it groups (a path's first element is a key or an
    index, never a tuple)."""
    return list(entry) if isinstance(entry[0][0], tuple) else [entry]


@by_row
def test_impossible_saved_values_are_refused(row):
    """A multiplier, step, deviation or limit that no option set makes is
    refused like any other broken state."""
    if not row.impossible_states:
        pytest.skip("no value of this state is out of reach of its options")
    rng = np.random.default_rng(19)
    state = fresh_state(row, rng)
    text = state.__getstate__()["inner"]
    for entry in row.impossible_states:
        doc = json.loads(text)
        for path, value in edits(entry):
            set_path(doc, path, value)
        bad = json.dumps(doc, separators=(",", ":"))
        expect(RuntimeError, row.deserialization_prefix + "...", state.__setstate__, {"inner": bad})
        assert state.__getstate__()["inner"] == text, (row.module, entry)
    # The same texts with the values as saved are taken.
    for path, _ in (pair for entry in row.impossible_states for pair in edits(entry)):
        doc = json.loads(text)
        original = doc
        for key in path:
            original = original[key]
        set_path(doc, path, original)
        state.__setstate__({"inner": json.dumps(doc, separators=(",", ":"))})
        assert state.__getstate__()["inner"] == text


# ---------------------------------------------------------------- (e) output arrays

@by_row
def test_outputs_are_owned_writeable_arrays(row):
    rng = np.random.default_rng(14)
    opts = list(row.options[0])
    sel = row.selections[-1]
    data = row.data(row.shortest(opts) + 12, rng)
    outs, state = run(row, data, opts, sel)
    more = state.batch_indicator(row.data(6, rng), sel)
    lane_outs = []
    if row.simd_by_assets:
        lane_outs += [a for lane in row.assets_call([data, data], opts, sel)[0] for a in lane]
    if row.simd_by_options:
        lane_outs += [a for lane in row.mod.simd_by_options(data, [opts, opts], sel)[0] for a in lane]
    arrays = list(outs) + list(more) + lane_outs
    for a in arrays:
        assert isinstance(a, np.ndarray)
        assert a.dtype == np.float64 and a.ndim == 1 and a.size > 0
        assert a.flags.writeable and a.flags.c_contiguous and a.flags.aligned
        assert a.strides == (8,)
    for i, a in enumerate(arrays):
        for d in data:
            assert not np.shares_memory(a, d)
        for b in arrays[i + 1:]:
            assert not np.shares_memory(a, b)
    # Writing into a result changes nothing else, now or later.
    kept = [a.copy() for a in arrays]
    expected_again = run(row, data, opts, sel)[0]
    for a in arrays:
        a[:] = -1.0
    assert_outputs_equal(run(row, data, opts, sel)[0], expected_again)
    for a, k in zip(arrays, kept):
        a[:] = k
    # The arrays outlive the state and the call that made them.
    del state, more
    gc.collect()
    for _ in range(20):
        run(row, row.data(row.shortest(opts) + 12, rng), opts, sel)
    for a, k in zip(arrays, kept):
        assert_outputs_equal([a], [k])
