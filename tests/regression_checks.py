"""Checks the linear-regression modules (linreg, tsf, fosc) share: their lane
step fuses where the single-series step rounds, so the shared suite compares
lanes with single runs to a tolerance; here every lane width and both lane
paths must agree bit for bit."""
import numpy as np

import kelvox
from arrays import bits


def walk(n, seed):
    rng = np.random.default_rng(seed)
    return 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.01, n)))


def lanes_agree_bit_for_bit(name, sel):
    mod = getattr(kelvox.indicators, name)
    x = walk(700, 11)
    others = [walk(700 - 37 * k, 20 + k) for k in range(16)]
    periods = [14.0, 3.0, 14.0, 30.0, 2.0, 14.0, 7.9, 1.0]
    # The series of interest in every slot of every width, among series of
    # other lengths (so it runs in groups of every width as they join).
    want = None
    for lanes in (2, 4, 8, 16):
        for slot in range(lanes):
            assets = [[o] for o in others[:lanes]]
            assets[slot] = [x]
            outs, states = mod.simd_by_assets(assets, [14.0], sel)
            got = [bits(a) for a in outs[slot]], states[slot].__getstate__()
            want = want or got
            assert got == want, (lanes, slot)
    # The multi-option path runs the same lane step.
    outs, states = mod.simd_by_options([x], [[p] for p in periods], sel)
    assert ([bits(a) for a in outs[0]], states[0].__getstate__()) == want
    for p, o, s in zip(periods, outs, states):
        single, _ = mod.simd_by_assets([[x], [x]], [p], sel)
        assert [bits(a) for a in o] == [bits(a) for a in single[0]]
