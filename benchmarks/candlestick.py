"""Times the candlestick recogniser on a random walk of 1e6 bars against
TA-Lib's CDL functions for the patterns both recognise.

One `candlestick` call finds every pattern at once; TA-Lib needs one call per
pattern family. Printed: the kelvox call (all patterns, and narrowed by a
forecast filter), the sum of the TA-Lib calls over the shared patterns, their
ratio, and the cost of a one-bar `batch_indicator` continuation.

    python benchmarks/candlestick.py [--points N] [--repeat R]
"""
import argparse
import statistics
import sys
import time
from pathlib import Path

import numpy as np

import kelvox as ke

sys.path.insert(0, str(Path(__file__).parent))
from bench import median_time, per_call, random_walk  # noqa: E402

try:
    import talib
except ImportError:  # pragma: no cover - reported loudly below
    talib = None

# TA-Lib function -> the kelvox patterns it covers.
SHARED = {
    "CDLHAMMER": ["Hammer"],
    "CDLHANGINGMAN": ["HangingMan"],
    "CDLTAKURI": ["TakuriLine"],
    "CDLBELTHOLD": ["BullishBeltHold", "BearishBelthold"],
    "CDLSHOOTINGSTAR": ["OneCandleShootingStar", "TwoCandleShootingStar"],
    "CDLINVERTEDHAMMER": ["InvertedHammer"],
    "CDLENGULFING": ["BullishEngulfing", "BearishEngulfing"],
    "CDLHARAMI": ["BullishHarami", "BearishHarami"],
    "CDLHARAMICROSS": ["BullishHaramiCross", "BearishHaramiCross"],
    "CDLDARKCLOUDCOVER": ["DarkCloudCover"],
    "CDLPIERCING": ["Piercing"],
    "CDLDOJISTAR": ["BullishDojiStar", "BearishDojiStar"],
    "CDLKICKING": ["KickingUp", "KickingDown"],
    "CDLMATCHINGLOW": ["MatchingLow"],
    "CDLHOMINGPIGEON": ["HomingPigeon"],
    "CDLSEPARATINGLINES": ["BullishSeparatingLines", "BearishSeparatingLines"],
    "CDLCOUNTERATTACK": ["BullishMeetingLines", "BearishMeetingLines"],
    "CDLINNECK": ["InNeck"],
    "CDLONNECK": ["OnNeck"],
    "CDLTHRUSTING": ["Thrusting"],
    "CDLMORNINGSTAR": ["MorningStar"],
    "CDLEVENINGSTAR": ["EveningStar"],
    "CDLMORNINGDOJISTAR": ["MorningDojiStar"],
    "CDLEVENINGDOJISTAR": ["EveningDojiStar"],
    "CDLABANDONEDBABY": ["BullAbandonedBaby", "BearishAbandonedBaby"],
    "CDL3BLACKCROWS": ["ThreeBlackCrows"],
    "CDLIDENTICAL3CROWS": ["IdenticalThreeCrows"],
    "CDL3WHITESOLDIERS": ["ThreeWhiteSoldiers"],
    "CDL3INSIDE": ["ThreeInsideUp", "ThreeInsideDown"],
    "CDL3OUTSIDE": ["ThreeOutsideUp", "ThreeOutsideDown"],
    "CDLADVANCEBLOCK": ["AdvanceBlock"],
    "CDLSTALLEDPATTERN": ["Deliberation"],
    "CDLUPSIDEGAP2CROWS": ["UpsideGapTwoCrows"],
    "CDL2CROWS": ["TwoCrows"],
    "CDLUNIQUE3RIVER": ["UniqueThreeRiverBottom"],
    "CDLTRISTAR": ["BullishTriStar", "BearishTriStar"],
    "CDL3STARSINSOUTH": ["ThreeStarsInTheSouth"],
    "CDLTASUKIGAP": ["UpsideTasukiGap", "DownsideTasukiGap"],
    "CDLXSIDEGAP3METHODS": ["UpsideGapThreeMethods", "DownsideGapThreemethods"],
    "CDLGAPSIDESIDEWHITE": ["BullSidebySideWhiteLines", "BearSideBySideWhiteLines"],
    "CDLCONCEALBABYSWALL": ["ConcealingBabySwallow"],
    "CDL3LINESTRIKE": ["BullishThreeLineStrike", "BearishThreeLineStrike"],
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--points", type=int, default=1_000_000)
    ap.add_argument("--repeat", type=int, default=7)
    args = ap.parse_args()
    cdl = ke.indicators.candlestick
    bars = random_walk(args.points, 1)
    ohlc = [np.ascontiguousarray(bars[k]) for k in "ohlc"]

    t_all = median_time(lambda: cdl.candlestick(*ohlc), args.repeat)
    t_filtered = median_time(
        lambda: cdl.candlestick(*ohlc, forecast_type=cdl.ForecastType.BullishReversal), args.repeat)
    out, state = cdl.candlestick(*ohlc)
    hits = sum(e is not None for e in out)
    one = [np.array([x[-1]]) for x in ohlc]
    t_bar = min(per_call(lambda: state.batch_indicator(*one), 20000) for _ in range(3))

    print(f"bars: {args.points}, bars with patterns: {hits} ({hits / len(out):.1%})")
    print(f"candlestick, all 77 patterns:            {t_all * 1e3:9.1f} ms ({t_all / args.points * 1e9:.1f} ns/bar)")
    print(f"candlestick, BullishReversal filter:     {t_filtered * 1e3:9.1f} ms")
    print(f"batch_indicator, one bar:                {t_bar * 1e9:9.0f} ns")
    if talib is None:
        print("!" * 72)
        print("!! TA-Lib is NOT installed: no comparison figures.  pip install '.[bench]'")
        print("!" * 72)
        return 0
    funcs = [(name, getattr(talib, name)) for name in SHARED if hasattr(talib, name)]
    covered = sum(len(SHARED[name]) for name, _ in funcs)

    def all_talib():
        for _, f in funcs:
            f(*ohlc)

    t_talib = median_time(all_talib, args.repeat)
    ratios = []
    for _ in range(args.repeat):
        t0 = time.perf_counter()
        cdl.candlestick(*ohlc)
        t1 = time.perf_counter()
        all_talib()
        t2 = time.perf_counter()
        ratios.append((t1 - t0) / (t2 - t1))
    print(f"TA-Lib, {len(funcs)} CDL functions ({covered} shared patterns): {t_talib * 1e3:9.1f} ms "
          f"({t_talib / len(funcs) * 1e3:.1f} ms per function)")
    print(f"ratio kelvox (all 77) / TA-Lib (shared):  {statistics.median(ratios):9.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
