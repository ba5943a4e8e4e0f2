"""Output arrays share recycled memory blocks: however calls, frees and
threads interleave, every array keeps its own values, and memory the caller
let go does not stay with the process."""
import gc
import os
import sys
import threading
import weakref

import numpy as np

import pytest

import kelvox

sma = kelvox.indicators.sma
ema = kelvox.indicators.ema
dema = kelvox.indicators.dema


def walk(n, seed):
    return 100.0 + np.cumsum(np.random.default_rng(seed).normal(size=n))


def test_many_arrays_alive_while_blocks_are_recycled():
    # One-bar outputs (tiny blocks) and large outputs (cached blocks) made,
    # kept and freed in turn; sizes vary around each other so freed blocks
    # are taken by requests slightly smaller or larger.
    x = walk(1000, 1)
    expected_bars = sma.indicator([x], [14.0])[0][0][-600:].copy()
    _, state = sma.indicator([x[:400]], [14.0])
    bars = [state.batch_indicator([x[i:i + 1]])[0] for i in range(400, 1000)]

    sizes = [40_000, 33_000, 80_000, 40_000, 20_000, 150_000, 39_999, 1_000_000]
    series = {n: walk(n, n) for n in set(sizes)}
    reference = {n: ema.indicator([series[n]], [10.0])[0][0].copy() for n in set(sizes)}
    kept = []
    for round_ in range(3):
        made = [(n, ema.indicator([series[n]], [10.0])[0][0]) for n in sizes]
        kept += made[round_::3]
        del made
        gc.collect()
    for n, a in kept:
        assert len(a) == n - 10
        np.testing.assert_array_equal(a, reference[n])
    for got, want in zip(bars, expected_bars):
        assert got.shape == (1,) and got[0] == want


def test_arrays_outlive_states_and_other_arrays():
    x = walk(300_000, 2)
    outs, state = sma.indicator([x], [30.0])
    want = outs[0].copy()
    bar = state.batch_indicator([x[-1:]])
    del state
    gc.collect()
    for _ in range(5):
        sma.indicator([x], [31.0])  # takes freed blocks of nearly the same size
    np.testing.assert_array_equal(outs[0], want)
    assert bar[0].base is not outs[0].base


def test_outputs_made_and_freed_across_threads():
    x = walk(60_000, 3)
    reference = sma.indicator([x], [20.0])[0][0].copy()
    handed = []
    errors = []

    def worker():
        try:
            for _ in range(20):
                out = sma.indicator([x], [20.0])[0][0]
                if not np.array_equal(out, reference):
                    errors.append("mismatch")
                handed.append(out)  # freed later by another thread
                if len(handed) > 8:
                    handed.pop(0)
        except Exception as e:  # pragma: no cover - reported below
            errors.append(repr(e))

    threads = [threading.Thread(target=worker) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors
    for a in handed:
        np.testing.assert_array_equal(a, reference)


# Ways a caller keeps reaching a one-bar result after dropping the list: each
# gives what it holds and how to read the last output's value now (None once
# a weakly referred array is gone).
HOLDERS = {
    "the list": lambda out: (out, lambda h: h[-1][0]),
    "an array": lambda out: (out[-1], lambda h: h[0]),
    "a view": lambda out: (out[-1][:], lambda h: h[0]),
    "a memoryview": lambda out: (memoryview(out[-1]), lambda h: h[0]),
    "an array over its buffer": lambda out: (np.frombuffer(out[-1]), lambda h: h[0]),
    "a weak reference": lambda out: (weakref.ref(out[-1]), lambda h: None if h() is None else h()[0]),
    "a copy of the list": lambda out: (list(out), lambda h: h[-1][0]),
}


@pytest.mark.parametrize("how", HOLDERS)
@pytest.mark.parametrize("module, options, selection", [
    ("sma", [5.0], None),
    ("dema", [5.0], [True]),
])
def test_one_bar_results_the_caller_still_reaches_keep_their_values(how, module, options, selection):
    # Lists of one-bar outputs the caller dropped are made again with new
    # values; one whose arrays the caller can still reach never is.
    mod = getattr(kelvox.indicators, module)
    x = walk(300, 4)
    expected = [a[-40:] for a in mod.indicator([x], options, selection)[0]]
    _, state = mod.indicator([x[:260]], options, selection)
    held, read = HOLDERS[how](state.batch_indicator([x[260:261]], selection))
    first = expected[-1][0]
    for i in range(261, 300):
        if i % 3 == 0:
            out = state.batch_indicator([x[i:i + 1]], selection)  # rebound, the one before dropped
        else:
            out = state.batch_indicator([x[i:i + 1]], selection)[:]
        assert [a[0] for a in out] == [e[i - 260] for e in expected]
        assert read(held) in (first, None if how == "a weak reference" else first)
    del out
    gc.collect()
    assert read(held) in (first, None if how == "a weak reference" else first)


def test_a_dropped_result_list_holding_other_objects_frees_them_outside_the_borrow():
    # A result list the caller filled with objects of its own and dropped:
    # those objects go when the list does, and their finalizers may use the
    # state (no "Already borrowed" from a call still under way).
    x = walk(100, 5)
    _, state = sma.indicator([x[:50]], [5.0])
    seen = []

    class Finalized:
        def __del__(self):
            try:
                seen.append(state.batch_indicator([x[:1]])[0][0])
            except Exception as e:  # pragma: no cover - reported below
                seen.append(e)

    out = state.batch_indicator([x[50:51]])
    out.append(Finalized())
    del out
    errors = []
    hook, sys.unraisablehook = sys.unraisablehook, errors.append
    try:
        for i in range(51, 60):
            state.batch_indicator([x[i:i + 1]])
    finally:
        sys.unraisablehook = hook
    assert not errors
    assert len(seen) == 1 and isinstance(seen[0], float)


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


@pytest.mark.skipif(not os.path.exists("/proc/self/statm"), reason="needs the process's resident size")
@pytest.mark.skipif(os.environ.get("KELVOX_SANITIZE", "").upper() in ("1", "ON", "TRUE"),
                    reason="the sanitizers' shadow memory and quarantine count in the resident size")
def test_outputs_of_large_lane_calls_are_given_back_once_dropped():
    # 16 lanes of a million points give 128 MiB of outputs per output name;
    # once they are dropped the process may keep at most 32 MiB of them
    # (what the output cache holds for the next calls).
    n = 1_000_000
    series = [walk(n, 10 + k) for k in range(16)]
    assets = [[s] for s in series]
    periods = [[float(p)] for p in range(5, 21)]
    gc.collect()
    before = resident_bytes()
    outs, _ = sma.simd_by_assets(assets, [14.0])
    more, _ = ema.simd_by_options([series[0]], periods)
    assert len(outs) == 16 and len(more) == 16 and len(outs[15][0]) > n - 20
    del outs, more
    outs, states = dema.simd_by_assets(assets, [14.0], [True])
    assert len(outs[3]) == 2
    del outs, states
    gc.collect()
    grown = resident_bytes() - before
    assert grown <= 32 << 20, f"the process kept {grown / 2**20:.1f} MiB after its outputs were dropped"
