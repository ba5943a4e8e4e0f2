"""Runs a few kelvox indicators on the bundled sample series, then saves a
state, restores it into another state object and continues with new bars."""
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
    print(f"kelvox {ke.__version__}: {len(ke.list_indicators())} indicators, {len(close)} bars loaded")

    # Typical price over the first 250 bars, continued over the rest.
    split = 250
    (typ,), state = ke.indicators.typprice.indicator([high[:split], low[:split], close[:split]], [])
    print("typical price, last three of the first run:", np.round(typ[-3:], 4))

    saved = state.__getstate__()  # {"inner": JSON text}
    print("saved state:", saved)
    (_,), other = ke.indicators.typprice.indicator([high[:1], low[:1], close[:1]], [])
    other.__setstate__(saved)
    (rest,) = other.batch_indicator([high[split:], low[split:], close[split:]])
    print("continued over", len(rest), "new bars, last value:", round(float(rest[-1]), 4))

    if hasattr(ke.indicators, "sma"):
        (sma,), sma_state = ke.indicators.sma.indicator([close[:split]], [20.0])
        restored = ke.indicators.sma.indicator([close[:21]], [20.0])[1]
        restored.__setstate__(sma_state.__getstate__())
        (more,) = restored.batch_indicator([close[split:]])
        (whole,), _ = ke.indicators.sma.indicator([close], [20.0])
        assert np.array_equal(np.concatenate([sma, more]), whole)
        print("SMA(20) last value:", round(float(whole[-1]), 4), "(saved, restored and continued: identical)")

    # Four series of different lengths at once in SIMD lanes (here: the
    # sample cut at four different bars).
    assets = [[high[: len(high) - 10 * k], low[: len(low) - 10 * k], close[: len(close) - 10 * k]] for k in range(4)]
    outs, states = ke.indicators.wcprice.simd_by_assets(assets, [])
    print("weighted close of 4 assets, last values:", [round(float(o[0][-1]), 4) for o in outs])
    if hasattr(ke.indicators, "ema"):
        outs, states = ke.indicators.ema.simd_by_options([close], [[5.0], [10.0], [20.0], [50.0]])
        print("EMA 5/10/20/50 of one series in lanes, last values:", [round(float(o[0][-1]), 4) for o in outs])


if __name__ == "__main__":
    main()
