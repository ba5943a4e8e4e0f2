"""A digest of every module's outputs, returned states and saved JSON over the
conformance rows, on every path and at every lane count.

A change that must not move a bit (a redesign, a faster route) runs this
before and after and compares the two files:

    python tools/digest.py > before.txt
    ... change, rebuild ...
    python tools/digest.py > after.txt && diff before.txt after.txt

One line per module and path, so a difference names where it is. Needs the
conformance rows (tests/conformance) and an importable kelvox.
"""
from __future__ import annotations

import argparse
import hashlib
import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "conformance"))
from rowkit import LANE_COUNTS, load_rows  # noqa: E402


class Digest:
    def __init__(self):
        self.h = hashlib.sha256()

    def outputs(self, arrays):
        self.h.update(len(arrays).to_bytes(2, "little"))
        for a in arrays:
            a = np.ascontiguousarray(a, dtype=np.float64)
            self.h.update(a.size.to_bytes(8, "little"))
            self.h.update(a.tobytes())

    def state(self, state):
        self.h.update(state.__getstate__()["inner"].encode())

    def text(self, s):
        self.h.update(s.encode())

    def hex(self):
        return self.h.hexdigest()[:24]


def error_text(e: BaseException) -> str:
    return f"{type(e).__name__}: {e}"


def single(row, rng, d: Digest):
    for opts in row.options:
        for sel in row.selections:
            for extra in (0, 1, 37, 300):
                n = row.shortest(opts) + extra
                data = row.data(n, rng)
                outs, state = row.mod.indicator(data, list(opts), sel)
                d.outputs(outs)
                d.state(state)
                more = row.data(5, rng)
                d.outputs(state.batch_indicator(more, sel))
                d.outputs(state.batch_indicator([m[:1] for m in more], sel))
                d.state(state)


def assets(row, rng, d: Digest, lanes: int):
    for opts in row.options:
        for sel in row.selections:
            k0 = row.shortest(opts)
            lengths = [k0 + int(rng.integers(0, 60)) for _ in range(lanes)]
            lengths[int(rng.integers(0, lanes))] = k0
            data = [row.data(n, rng) for n in lengths]
            try:
                outs, states = row.assets_call(data, list(opts), sel)
            except Exception as e:  # an error is part of the behaviour too
                d.text(error_text(e))
                continue
            more = row.data(4, rng)
            for o, s in zip(outs, states):
                d.outputs(o)
                d.state(s)
                d.outputs(s.batch_indicator(more, sel))
                d.state(s)


def options(row, rng, d: Digest, lanes: int):
    for sel in row.selections:
        picks = rng.permutation(np.arange(lanes) % len(row.options))
        sets = [list(row.options[int(p)]) for p in picks]
        n = max(row.shortest(s) for s in sets) + int(rng.integers(0, 60))
        data = row.data(n, rng)
        try:
            outs, states = row.mod.simd_by_options(data, sets, sel)
        except Exception as e:
            d.text(error_text(e))
            continue
        more = row.data(4, rng)
        for o, s in zip(outs, states):
            d.outputs(o)
            d.state(s)
            d.outputs(s.batch_indicator(more, sel))
            d.state(s)


def long_runs(row, rng, d: Digest):
    """Long series take the chunked and streamed routes."""
    opts, sel = row.options[-1], row.selections[-1]
    n = (1 << 17) + 333
    data = row.data(n, rng)
    outs, state = row.mod.indicator(data, list(opts), sel)
    d.outputs(outs)
    d.state(state)
    if row.simd_by_assets:
        units = [row.data(n + k, rng) for k in (0, 3)]
        outs, states = row.assets_call(units, list(opts), sel)
        for o, s in zip(outs, states):
            d.outputs(o)
            d.state(s)
    if row.simd_by_options:
        outs, states = row.mod.simd_by_options(data, [list(row.options[0]), list(opts)], sel)
        for o, s in zip(outs, states):
            d.outputs(o)
            d.state(s)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("modules", nargs="*", help="modules to digest (default: every row)")
    ap.add_argument("--no-long", action="store_true", help="skip the long series")
    args = ap.parse_args()
    rows = [r for r in load_rows() if not args.modules or r.module in args.modules]
    for row in rows:
        seed = int.from_bytes(hashlib.sha256(row.module.encode()).digest()[:4], "little")
        rng = np.random.default_rng(seed)
        d = Digest()
        single(row, rng, d)
        print(f"{row.module:24s} indicator        {d.hex()}", flush=True)
        for lanes in LANE_COUNTS:
            if row.simd_by_assets:
                d = Digest()
                assets(row, rng, d, lanes)
                print(f"{row.module:24s} assets/{lanes:<2d}        {d.hex()}", flush=True)
            if row.simd_by_options:
                d = Digest()
                options(row, rng, d, lanes)
                print(f"{row.module:24s} options/{lanes:<2d}       {d.hex()}", flush=True)
        if not args.no_long:
            d = Digest()
            long_runs(row, rng, d)
            print(f"{row.module:24s} long             {d.hex()}", flush=True)


if __name__ == "__main__":
    main()
