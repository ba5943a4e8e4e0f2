"""What the tests of tr, atr and natr share: the worked example's bars, the
state ATR and NATR save after it, and random bars."""
import math

import numpy as np

import kelvox
from arrays import arr

atr = kelvox.indicators.atr
natr = kelvox.indicators.natr
tr = kelvox.indicators.tr

NAN = math.nan
INF = math.inf


# The five bars of the worked example: true ranges 2 (bar 0), 3, 1, 3, 1.5.
H = arr(10, 12, 11, 13, 12.5)
L = arr(8, 9, 10, 10, 11)
C = arr(9, 11, 10.5, 12, 11)
SAVED = ('{"state":{"atr":2.0555555555555554,"prev_close":11.0},'
         '"multipliers":[0.6666666666666666,0.33333333333333337]}')


def bars(n, seed):
    rng = np.random.default_rng(seed)
    close = 100 * np.exp(np.cumsum(rng.normal(0, 0.01, n)))
    spread = rng.uniform(0.001, 0.01, n) * close
    return [close + spread, close - spread, close]
