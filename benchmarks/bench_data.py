"""What the benchmark scripts share: the cases of benchmarks/cases/ and the bars they run on."""
import importlib.util
from pathlib import Path

import numpy as np


# One file per module in benchmarks/cases/<name>.py defining
# CASES = [(input kinds, options, TA-Lib function name, TA-Lib keyword arguments), ...]
# Input kinds are letters of o, h, l, c, v (open, high, low, close, volume).
# The TA-Lib name is the counterpart matched by meaning ("" for none); "A+B"
# times both functions (DM against PLUS_DM and MINUS_DM), and the keyword
# "_inputs" gives TA-Lib's input kinds where they differ from ours.
# A case may add a fifth item, the optional-output selection for both lane
# paths (see bench.py's lanes_ratios), or None, and a sixth, its own 16 option
# sets for the multi-option path where none of the derived ones suit (see
# bench.py's option_sets).
def load_cases():
    cases = {}
    for path in sorted((Path(__file__).parent / "cases").glob("*.py")):
        spec = importlib.util.spec_from_file_location(f"bench_case_{path.stem}", path)
        mod = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(mod)
        cases[path.stem] = mod.CASES
    return cases


def random_walk(n, seed):
    rng = np.random.default_rng(seed)
    close = 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.01, n)))
    open_ = np.concatenate([[close[0]], close[:-1]])
    spread = np.abs(rng.normal(0.0, 0.004, n))
    high = np.maximum(open_, close) * (1 + spread)
    low = np.minimum(open_, close) * (1 - spread)
    volume = 1e5 * (1 + np.abs(rng.normal(0.0, 0.5, n)))
    return {"o": open_, "h": high, "l": low, "c": close, "v": volume}
