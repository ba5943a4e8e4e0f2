"""Times kelvox against TA-Lib on a random walk of 1e6 points.

For each registered module with a case below: `indicator` over the whole
series, `simd_by_assets` over 16 such series and `simd_by_options` over 16
option sets (the first option stepped up by one per set) on one series (per
point, each against the 16 equivalent single calls), and a one-bar
`batch_indicator` call. With TA-Lib installed (the
`bench` extra) it prints the paired ratio kelvox / TA-Lib for the whole-series
call and, where TA-Lib has `talib.stream`, for the per-bar update.

    python benchmarks/bench.py [name ...] [--points N] [--repeat R]
"""
import argparse
import statistics
import sys
import time

import numpy as np

import kelvox as ke

try:
    import talib
    import talib.stream as talib_stream
except ImportError:  # pragma: no cover - reported loudly below
    talib = None
    talib_stream = None

# One file per module in benchmarks/cases/<name>.py defining
# CASES = [(input kinds, options, TA-Lib function name, TA-Lib keyword arguments), ...]
# Input kinds are letters of o, h, l, c, v (open, high, low, close, volume).
def load_cases():
    import importlib.util
    from pathlib import Path

    cases = {}
    for path in sorted((Path(__file__).parent / "cases").glob("*.py")):
        spec = importlib.util.spec_from_file_location(f"bench_case_{path.stem}", path)
        mod = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(mod)
        cases[path.stem] = mod.CASES
    return cases


CASES = load_cases()


def random_walk(n, seed):
    rng = np.random.default_rng(seed)
    close = 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.01, n)))
    open_ = np.concatenate([[close[0]], close[:-1]])
    spread = np.abs(rng.normal(0.0, 0.004, n))
    high = np.maximum(open_, close) * (1 + spread)
    low = np.minimum(open_, close) * (1 - spread)
    volume = 1e5 * (1 + np.abs(rng.normal(0.0, 0.5, n)))
    return {"o": open_, "h": high, "l": low, "c": close, "v": volume}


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


def per_call(fn, calls):
    t0 = time.perf_counter()
    for _ in range(calls):
        fn()
    return (time.perf_counter() - t0) / calls


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("names", nargs="*")
    ap.add_argument("--points", type=int, default=1_000_000)
    ap.add_argument("--repeat", type=int, default=15)
    args = ap.parse_args()
    if talib is None:
        print("!" * 72)
        print("!! TA-Lib is NOT installed: no comparison figures.  pip install '.[bench]'")
        print("!" * 72)
    registered = [n for n in ke.indicators.__all__ if n in CASES]
    names = args.names or registered
    bars = random_walk(args.points, 1)
    assets = [random_walk(args.points, 100 + k) for k in range(16)]
    one = {k: np.array([v[-1]]) for k, v in bars.items()}
    print(f"{'case':<22}{'indicator':>12}{'vs TA-Lib':>11}{'16 assets/pt':>14}{'vs 16 single':>14}"
          f"{'16 sets/pt':>12}{'vs 16 single':>14}{'1-bar batch':>13}{'vs stream':>11}")
    for name in names:
        if name not in registered:
            print(f"{name}: not registered or no case")
            continue
        mod = getattr(ke.indicators, name)
        for kinds, options, tname, tkw in CASES[name]:
            ins = arrays(bars, kinds)
            label = f"{name}{options}"
            t_ind = median_time(lambda: mod.indicator(ins, options), args.repeat)
            ratio = "-"
            tfunc = getattr(talib, tname, None) if talib else None
            if tfunc is not None:
                ratio = f"{paired_ratio(lambda: mod.indicator(ins, options), lambda: tfunc(*ins, **tkw), args.repeat):.2f}"
            simd = ratio_simd = "-"
            if hasattr(mod, "simd_by_assets"):
                a_ins = [arrays(a, kinds) for a in assets]
                t_simd = median_time(lambda: mod.simd_by_assets(a_ins, options), max(3, args.repeat // 3))
                t_single = median_time(lambda: [mod.indicator(x, options) for x in a_ins], max(3, args.repeat // 3))
                simd = f"{t_simd / (16 * args.points) * 1e9:.2f} ns"
                ratio_simd = f"{t_simd / t_single:.2f}"
            sets = ratio_sets = "-"
            if hasattr(mod, "simd_by_options") and options:
                opt_sets = [[options[0] + k] + list(options[1:]) for k in range(16)]
                t_sets = median_time(lambda: mod.simd_by_options(ins, opt_sets), max(3, args.repeat // 3))
                t_single = median_time(lambda: [mod.indicator(ins, o) for o in opt_sets], max(3, args.repeat // 3))
                sets = f"{t_sets / (16 * args.points) * 1e9:.2f} ns"
                ratio_sets = f"{t_sets / t_single:.2f}"
            _, state = mod.indicator(ins, options)
            one_in = arrays(one, kinds)
            t_bar = min(per_call(lambda: state.batch_indicator(one_in), 20000) for _ in range(3))
            stream = "-"
            sfunc = getattr(talib_stream, tname, None) if talib_stream else None
            if sfunc is not None and hasattr(sfunc, "open_and_fill"):
                # A stateful handle (TA-Lib 0.8.1 and later): one scalar update per bar.
                handle = sfunc(*ins, **tkw)
                vals = [float(v[0]) for v in one_in]
                t_stream = min(per_call(lambda: handle.update(*vals), 20000) for _ in range(3))
                stream = f"{t_bar / t_stream:.2f}"
            print(f"{label:<22}{t_ind * 1e3:>9.2f} ms{ratio:>11}{simd:>14}{ratio_simd:>14}{sets:>12}{ratio_sets:>14}"
                  f"{t_bar * 1e9:>10.0f} ns{stream:>11}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
