"""Times kelvox against TA-Lib on a random walk of 1e6 points.

For each registered module with a case below: `indicator` over the whole
series, with its default outputs and with every optional output (a feature
table), against its TA-Lib counterpart matched by meaning (benchmarks/cases/;
TA-Lib computes all its outputs either way); `simd_by_assets` over 16 series
and `simd_by_options` over 16 option sets, each against the 16 equivalent
single calls, at 1e4 and 1e6 points; and a one-bar `batch_indicator` call
against the `talib.stream` handle's update. Ratios are ours / theirs, paired
rounds alternating the two calls (below 1 is faster).

    python benchmarks/bench.py [name ...] [--points N] [--repeat R] [--fresh-heap] [--markdown FILE]

The heap is pinned (glibc's mallopt: no trimming, no fresh mappings for large
blocks) unless --fresh-heap is given: otherwise glibc hands freed output
memory back to the kernel and one call takes fresh pages where the next reuses
old ones, and TA-Lib's figure depends on the heap's history (ICHIMOKU: 10 ms
or 24 ms) more than on its computation. --markdown writes the table for
PERFORMANCE.md.
"""
import argparse
import functools
import os
import statistics
import sys
import time

# NumPy's BLAS threads spin on the other cores for a while after loading and
# disturb the timings; nothing here uses them.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402

import kelvox as ke  # noqa: E402
from bench_data import load_cases, random_walk  # noqa: E402

try:
    import talib
    import talib.stream as talib_stream
except ImportError:  # pragma: no cover - reported loudly below
    talib = None
    talib_stream = None

CASES = load_cases()


def talib_call(tname, tkw, bars, kinds):
    """The TA-Lib counterpart as a no-argument call over `bars` ("A+B" calls
    both), or None where TA-Lib is missing or has no such function."""
    if talib is None or not tname:
        return None
    kw = {k: v for k, v in tkw.items() if not k.startswith("_")}
    ins = arrays(bars, tkw.get("_inputs", kinds))
    funcs = [getattr(talib, n, None) for n in tname.split("+")]
    if any(f is None for f in funcs):
        return None
    if len(funcs) == 1:
        return functools.partial(funcs[0], *ins, **kw)
    return lambda: [f(*ins, **kw) for f in funcs]


def stream_update(tname, tkw, bars, kinds, one):
    """The talib.stream handles' update for one new bar, or None."""
    if talib_stream is None or not tname:
        return None
    kw = {k: v for k, v in tkw.items() if not k.startswith("_")}
    tk = tkw.get("_inputs", kinds)
    updates = []
    for n in tname.split("+"):
        f = getattr(talib_stream, n, None)
        if f is None or not hasattr(f, "open_and_fill"):
            return None
        handle = f(*arrays(bars, tk), **kw)
        updates.append(functools.partial(handle.update, *(float(v[0]) for v in arrays(one, tk))))
    if len(updates) == 1:
        return updates[0]
    return lambda: [u() for u in updates]


def every_output(mod):
    n = len(mod.info()["optional_outputs"])
    return [True] * n if n else None


def arrays(bars, kinds):
    return [np.ascontiguousarray(bars[k]) for k in kinds]


def median_time(fn, repeat):
    times = []
    for _ in range(repeat):
        t0 = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t0)
    return statistics.median(times)


def paired_ratio(ours, theirs, repeat):
    """Median of per-round ratios, the two calls alternating so drift cancels."""
    ratios = []
    for _ in range(repeat):
        t0 = time.perf_counter()
        ours()
        t1 = time.perf_counter()
        theirs()
        t2 = time.perf_counter()
        ratios.append((t1 - t0) / (t2 - t1))
    return statistics.median(ratios)


def paired_ratio_kept(ours, theirs, repeat):
    """As paired_ratio, every result kept until the rounds end, as a feature
    table keeps its columns: no call reuses the memory of an earlier one."""
    kept, ratios = [], []
    for _ in range(repeat):
        # The pinned heap would hand TA-Lib's arrays the pages earlier columns
        # freed, while ours come from fresh mappings: give the free heap back
        # first, so both sides write fresh memory, as in a growing table.
        trim_heap()
        t0 = time.perf_counter()
        kept.append(ours())
        t1 = time.perf_counter()
        trim_heap()
        t2 = time.perf_counter()
        kept.append(theirs())
        t3 = time.perf_counter()
        ratios.append((t1 - t0) / (t3 - t2))
    del kept
    return statistics.median(ratios)


def per_call(fn, calls):
    t0 = time.perf_counter()
    for _ in range(calls):
        fn()
    return (time.perf_counter() - t0) / calls


def placed(series, k):
    """A copy of `series` starting k * 136 bytes into its own block, so that
    the 16 streams of a lane run do not all start at the same page offset."""
    block = np.empty(len(series) + 17 * k + 1)
    out = block[17 * k:17 * k + len(series)]
    out[:] = series
    return out


# Ways of deriving 16 option sets from a case's own, tried in this order.
# The first is the rule every figure so far was taken with; the others keep
# the relations between options that it can break: stepping every
# whole-valued option (the periods) keeps their differences (a fast period
# below a slow one, [12, 26] style) and leaves fractional ones (factors) as
# they are; stepping the last leaves the others as they are; scaling keeps
# the ratios of all (accelerations and their maximum).
OPTION_STEPS = [
    ("first stepped", lambda o, k: [o[0] + k] + o[1:]),
    ("periods stepped", lambda o, k: [v + k if v >= 1 and v == int(v) else v for v in o]),
    ("last stepped", lambda o, k: o[:-1] + [o[-1] + k]),
    ("all scaled", lambda o, k: [v * (1 + k / 16) for v in o]),
]


def accepts(mod, kinds, options, points):
    """Whether the module runs `options` over `points` values: its minimum
    length, then a trial call (which checks the options' ranges and relations)."""
    try:
        if mod.min_data(options) > points:
            return False
        mod.indicator(arrays(random_walk(points, 3), kinds), options)
    except Exception:  # any refusal: the set is not usable
        return False
    return True


def option_sets(mod, kinds, options, own=None, points=10_000):
    """16 option sets around the case's own for the multi-option path, each
    one the module runs over `points` values: the case's own list (its sixth
    item) where given, else those of the first of OPTION_STEPS whose sets are
    all valid (sixteen empty sets for an indicator without options); None,
    with a note, where none is."""
    if own is not None:
        bad = [o for o in own if not accepts(mod, kinds, list(o), points)]
        if len(own) != 16 or bad:
            raise ValueError(f"{mod.__name__}: a case's own option sets must be 16 valid sets; "
                             f"{len(own)} given, refused: {bad[:3]}")
        return [list(o) for o in own]
    if not options:
        return [[] for _ in range(16)]
    for _, step in OPTION_STEPS:
        sets = [step(list(options), k) for k in range(16)]
        if all(accepts(mod, kinds, o, points) for o in sets):
            return sets
    print(f"{mod.__name__}{options}: no derivation gives 16 valid option sets; give the case its own",
          file=sys.stderr)
    return None


def lanes_ratios(mod, kinds, options, sets, points, repeat, sel=None):
    """Per-point time of 16-lane runs against the 16 equivalent single calls,
    for the multi-asset and the multi-option path (None where absent; the
    latter over `sets`, skipped when None). `sel` selects the optional outputs
    on both paths (a case's fifth item; its row is marked +opt, followed by
    the selection when it is partial); without it both paths give the default
    outputs only."""
    out = {}
    a_ins = [[placed(v, k) for v in arrays(random_walk(points, 100 + k), kinds)] for k in range(16)]
    ins = arrays(random_walk(points, 7), kinds)
    if hasattr(mod, "simd_by_assets"):
        out["assets"] = paired_ratio(lambda: mod.simd_by_assets(a_ins, options, sel),
                                     lambda: [mod.indicator(x, options, sel) for x in a_ins], repeat)
    if hasattr(mod, "simd_by_options") and sets is not None:
        out["options"] = paired_ratio(lambda: mod.simd_by_options(ins, sets, sel),
                                      lambda: [mod.indicator(ins, o, sel) for o in sets], repeat)
    return out


def resident_mib():
    """The process's resident size (Linux), or None."""
    try:
        with open("/proc/self/statm") as f:
            return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") / 2**20
    except OSError:
        return None


def trim_heap():
    import ctypes

    ctypes.CDLL(None).malloc_trim(0)


def keep_heap():
    import ctypes

    libc = ctypes.CDLL(None)
    m_trim_threshold, m_mmap_threshold = -1, -3
    libc.mallopt(m_trim_threshold, 2**30)
    libc.mallopt(m_mmap_threshold, 2**25)  # the largest glibc accepts


WIDTHS = (-27, -17, 12, 10, 6, 12, 11, 6, 12, 6, 9, 10)


def line(cells):
    return "".join(f"{c:<{-w}}" if w < 0 else f"{c:>{w}}" for c, w in zip(cells, WIDTHS))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("names", nargs="*")
    ap.add_argument("--points", type=int, default=1_000_000)
    # Rounds of the whole-series columns. On a virtual machine whose speed
    # drifts by a third between seconds, 15 rounds left ratios near 1.0 a few
    # hundredths apart from run to run; 41 cost a few seconds more.
    ap.add_argument("--repeat", type=int, default=41)
    # Rounds of the kept column: each keeps its results, so fewer.
    ap.add_argument("--kept-repeat", type=int, default=11)
    ap.add_argument("--no-lanes", action="store_true", help="skip the 16-lane columns")
    ap.add_argument("--fresh-heap", action="store_true", help="leave glibc's heap as it is (see above)")
    ap.add_argument("--keep-heap", action="store_true", help=argparse.SUPPRESS)  # the default now
    ap.add_argument("--markdown", help="also write the table to this file")
    args = ap.parse_args()
    if not args.fresh_heap:
        keep_heap()
    if talib is None:
        print("!" * 72)
        print("!! TA-Lib is NOT installed: no comparison figures.  pip install '.[bench]'")
        print("!" * 72)
    registered = [n for n in ke.indicators.__all__ if n in CASES]
    names = args.names or registered
    bars = random_walk(args.points, 1)
    resident_before = resident_mib()
    one = {k: np.array([v[-1]]) for k, v in bars.items()}
    print(f"TA-Lib {getattr(talib, '__version__', 'not installed')}; heap "
          + ("as glibc leaves it (--fresh-heap)" if args.fresh_heap else
             "pinned (mallopt: freed blocks stay in the process, so both sides reuse warm pages)"))
    print("indicator: one series of --points values, ms, and the paired ratio to TA-Lib's counterpart;")
    print("kept: the same with every result kept until the rounds end (a feature table: fresh memory each call).")
    print("all outputs: outputs dropped, every optional output selected (TA-Lib computes all of its own).")
    print("lanes: 16 series (assets) / 16 option sets (options), time per point against the 16")
    print("       equivalent single calls (paired ratio; < 1 means lanes are faster), at 1e4 and 1e6 points.")
    print("1-bar: one new bar through batch_indicator, ns, and the ratio to a talib.stream handle's update,")
    print("       both with bound arguments, each result dropped before the next call.")
    header = ("case", "TA-Lib", "indicator ms", "vs TA-Lib", "kept", "all outputs", "assets 1e4", "1e6", "options 1e4",
              "1e6", "1-bar ns", "vs stream")
    print(line(header))
    rows = []
    for name in names:
        if name not in registered:
            print(f"{name}: not registered or no case")
            continue
        mod = getattr(ke.indicators, name)
        everything = every_output(mod)
        for kinds, options, tname, tkw, *extra in CASES[name]:
            sel = extra[0] if extra else None
            own_sets = extra[1] if len(extra) > 1 else None
            ins = arrays(bars, kinds)
            label = f"{name}{options}"
            if sel:  # +opt: every optional output; +opt10: the first only
                label += " +opt" + ("" if all(sel) else "".join("01"[b] for b in sel))
            t_ind = median_time(lambda: mod.indicator(ins, options), args.repeat)
            theirs = talib_call(tname, tkw, bars, kinds)
            ratio = kept_ratio = all_ratio = "-"
            if theirs is not None:
                ratio = f"{paired_ratio(lambda: mod.indicator(ins, options), theirs, args.repeat):.2f}"
                kept_ratio = f"{paired_ratio_kept(lambda: mod.indicator(ins, options), theirs, args.kept_repeat):.2f}"
                if everything and not sel:
                    all_ratio = f"{paired_ratio(lambda: mod.indicator(ins, options, everything), theirs, args.repeat):.2f}"
            lanes = {}
            if not args.no_lanes:
                sets = option_sets(mod, kinds, options, own_sets)
                for pts, rep in ((10_000, 61), (1_000_000, 9)):
                    for path, r in lanes_ratios(mod, kinds, options, sets, pts, rep, sel).items():
                        lanes[(path, pts)] = f"{r:.2f}"
            _, state = mod.indicator(ins, options)
            one_in = arrays(one, kinds)
            # Both sides are called with their arguments bound (no lambda, no
            # unpacking at the call), so each figure is the call itself.
            bar = functools.partial(state.batch_indicator, one_in)
            stream = "-"
            update = stream_update(tname, tkw, bars, kinds, one)
            if update is not None:
                # One scalar update per bar, timed in rounds alternating with
                # ours (the median of the rounds' ratios), so that a drift of
                # the machine's speed cancels.
                rounds = [(per_call(bar, 2000), per_call(update, 2000)) for _ in range(15)]
                t_bar = min(ours for ours, _ in rounds)
                stream = f"{statistics.median(ours / theirs for ours, theirs in rounds):.2f}"
            else:
                t_bar = min(per_call(bar, 20000) for _ in range(3))
            cell = lambda path, pts: lanes.get((path, pts), "-")
            row = (label, tname or "-", f"{t_ind * 1e3:.2f}", ratio, kept_ratio, all_ratio, cell("assets", 10_000),
                   cell("assets", 1_000_000), cell("options", 10_000), cell("options", 1_000_000),
                   f"{t_bar * 1e9:.0f}", stream)
            rows.append(row)
            print(line(row), flush=True)
    resident_after = resident_mib()
    if resident_before is not None and resident_after is not None:
        # Every output is dropped by now: what the process still holds of them
        # (the output cache at most, TA-Lib's and NumPy's heap besides).
        print(f"resident size: {resident_after - resident_before:+.1f} MiB since the inputs were made")
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write("| " + " | ".join(header) + " |\n")
            f.write("|" + "---|" * len(header) + "\n")
            for row in rows:
                f.write("| " + " | ".join(row) + " |\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
