"""Runs a few kelvox indicators on the bundled sample series: aligns an
output with its input, saves a state and continues it, streams one bar at a
time, ships a state through pickle and runs several series in lanes."""
import pickle
from pathlib import Path

import numpy as np

import kelvox as ke

DATA = Path(__file__).with_name("data") / "sample_ohlcv.csv"


def load(path):
    cols = np.genfromtxt(path, delimiter=",", names=True, dtype=None, encoding="utf-8")
    return {name: np.ascontiguousarray(cols[name], dtype=np.float64)
            for name in ("open", "high", "low", "close", "volume")}


def main():
    bars = load(DATA)
    high, low, close = bars["high"], bars["low"], bars["close"]
    print(f"kelvox {ke.__version__}: {len(ke.indicators.__all__)} indicator modules, {len(close)} bars loaded")
    macd = ke.indicators.macd

    # Outputs are shorter than the input by their warm-ups and belong to the
    # newest bars; pad at the front to line them up with the input.
    (line, signal, hist), state = macd.indicator([close], [12.0, 26.0, 9.0])
    print(f"MACD over {len(close)} bars: line {len(line)}, signal {len(signal)}, histogram {len(hist)} values")
    padded = np.full(len(close), np.nan)
    padded[len(close) - len(hist):] = hist
    print("histogram of the last three bars:", np.round(padded[-3:], 4))

    # A state saves itself as JSON and continues where it stopped: a split
    # run gives the whole run's values, bit for bit.
    split = 250
    (first, _, _), state = macd.indicator([close[:split]], [12.0, 26.0, 9.0])
    saved = state.__getstate__()  # {"inner": JSON text}
    print("saved MACD state:", saved["inner"])
    other = macd.indicator([close[:40]], [12.0, 26.0, 9.0])[1]
    other.__setstate__(saved)
    (rest, _, _) = other.batch_indicator([close[split:]])
    assert np.array_equal(np.concatenate([first, rest]), line)
    print("restored and continued over", len(rest), "bars: identical to the whole run")

    # One bar at a time, as a live feed delivers them; then the state goes
    # through pickle (to another process, a file, a queue) and carries on.
    (sma,), live = ke.indicators.sma.indicator([close[:-5]], [20.0])
    for price in close[-5:-2]:
        live.batch_indicator([np.array([price])])  # [array([value])]
    shipped = pickle.loads(pickle.dumps(live))
    (tail,) = shipped.batch_indicator([close[-2:]])
    (whole,), _ = ke.indicators.sma.indicator([close], [20.0])
    assert np.array_equal(tail, whole[-2:])
    print("SMA(20) streamed bar by bar and pickled, last value:", round(float(tail[-1]), 4))

    # Four series of different lengths at once in SIMD lanes (here: the
    # sample cut at four different bars), and four option sets over one.
    assets = [[high[: len(high) - 10 * k], low[: len(low) - 10 * k], close[: len(close) - 10 * k]] for k in range(4)]
    outs, states = ke.indicators.atr.simd_by_assets(assets, [14.0])
    print("ATR(14) of 4 assets, last values:", [round(float(o[0][-1]), 4) for o in outs])
    outs, states = ke.indicators.ema.simd_by_options([close], [[5.0], [10.0], [20.0], [50.0]])
    print("EMA 5/10/20/50 of one series in lanes, last values:", [round(float(o[0][-1]), 4) for o in outs])


if __name__ == "__main__":
    main()
