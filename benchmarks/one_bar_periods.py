"""One bar through `batch_indicator` at several periods.

A streaming state should cost the same per bar whatever its period: this
prints, per module with a period option, the cost of one new bar at periods
14, 1,000 and 20,000 (ns per call) and the ratio of the longest period's cost
to the shortest's.

    python benchmarks/one_bar_periods.py [name ...] [--periods 14,1000,20000] [--calls N] [--rounds R] [--iid]

Each state comes from `indicator` over a random walk a little longer than the
window; the bars then fed one at a time continue that walk (fresh values, so
that rolling extrema move as on real data). A round feeds `--calls` bars (at
least twice the longest period by default, so that whatever a state does
once per window's worth of bars is in the figure), the rounds alternate
between the periods, and each period's best round counts.
The first option is the period (periods tied to it scaled with it where the
module refuses them unchanged); a module's other options come from its first
benchmark case.

A rolling extremum searches its whole window again when its extreme leaves
it. On a random walk the extreme sits near the window's ends far more often
than on independent values, so those searches grow with the period there;
--iid feeds independent values around a level instead, which leaves the
window's own cost alone in the figure.
"""
import argparse
import os
import sys
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402

import kelvox as ke  # noqa: E402
from bench_data import load_cases, random_walk  # noqa: E402


def first_cases():
    """Each module's first benchmark case: its input kinds and options."""
    return {name: (cases[0][0], list(cases[0][1])) for name, cases in load_cases().items()}


def independent(n, seed):
    """Bars whose closes are independent draws around 100."""
    rng = np.random.default_rng(seed)
    close = 100.0 * (1 + rng.normal(0.0, 0.01, n))
    open_ = 100.0 * (1 + rng.normal(0.0, 0.01, n))
    high = np.maximum(open_, close) * (1 + np.abs(rng.normal(0.0, 0.004, n)))
    low = np.minimum(open_, close) * (1 - np.abs(rng.normal(0.0, 0.004, n)))
    volume = 1e5 * (1 + np.abs(rng.normal(0.0, 0.5, n)))
    return {"o": open_, "h": high, "l": low, "c": close, "v": volume}


def prepared(mod, kinds, options, warm, calls, iid=False):
    """A state after `indicator` over `warm` bars and the next `calls` bars,
    each a list of one-value arrays made before any clock starts."""
    bars = (independent if iid else random_walk)(warm + calls, 5)
    series = [np.ascontiguousarray(bars[k]) for k in kinds]
    _, state = mod.indicator([s[:warm] for s in series], options)
    feed = [[s[i:i + 1].copy() for s in series] for i in range(warm, warm + calls)]
    return state, feed


def round_ns(state, feed):
    call = state.batch_indicator
    t0 = time.perf_counter()
    for bar in feed:
        call(bar)
    return (time.perf_counter() - t0) / len(feed) * 1e9


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("names", nargs="*")
    ap.add_argument("--periods", default="14,1000,20000")
    ap.add_argument("--calls", type=int, default=0, help="bars per round (default: 2 x the longest period)")
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--iid", action="store_true", help="independent values instead of a random walk")
    args = ap.parse_args()
    periods = [int(p) for p in args.periods.split(",")]
    calls = args.calls or 2 * max(periods)
    cases = first_cases()
    registered = [n for n in ke.indicators.__all__ if n in cases]
    names = args.names or registered
    data = "independent values" if args.iid else "a random walk"
    print(f"one bar through batch_indicator, ns per call (best of {args.rounds} rounds of {calls} bars of {data})")
    print(f"{'module':<12}" + "".join(f"{'p=' + str(p):>11}" for p in periods) + f"{'ratio':>8}")
    for name in names:
        if name not in cases:
            print(f"{name}: no benchmark case")
            continue
        kinds, options = cases[name]
        if not options:
            continue  # no period: nothing to compare
        mod = getattr(ke.indicators, name)
        runs = []
        for p in periods:
            opts = [float(p)] + options[1:]
            warm = 4 * p + 64  # enough for every module's warm-up (TEMA: 3p)
            try:
                runs.append(prepared(mod, kinds, opts, warm, calls, args.iid))
            except RuntimeError:
                # Periods tied to each other (a long one above a short one):
                # every whole-valued option scaled with the first.
                scale = p / options[0]
                opts = [v * scale if v >= 1 and v == int(v) else v for v in options]
                warm = int(4 * max(opts)) + 64
                runs.append(prepared(mod, kinds, opts, warm, calls, args.iid))
        # Rounds alternate between the periods, so that a drift of the
        # machine's speed reaches them alike; the same bars are fed again in
        # every round, continuing each state.
        cells = [float("inf")] * len(periods)
        for _ in range(args.rounds):
            for k, (state, feed) in enumerate(runs):
                cells[k] = min(cells[k], round_ns(state, feed))
        print(f"{name:<12}" + "".join(f"{c:>11.0f}" for c in cells) + f"{cells[-1] / cells[0]:>8.2f}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
