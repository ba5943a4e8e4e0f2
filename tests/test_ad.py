"""AD's worked example, saved texts and the edges where the lanes keep their
own rule; the shared suite covers splits, restores, lanes against single runs
and the common errors."""
import numpy as np
import pytest

import kelvox
from arrays import arr, bits

ad = kelvox.indicators.ad
NAN = float("nan")
EPS = 2.0 ** -52

# (high, low, close, volume): x = 0.5, a flat bar, x = -1.
BARS = [arr(10, 12, 12), arr(8, 12, 10), arr(9.5, 12, 10), arr(100, 50, 40)]


def test_worked_example_and_saved_texts():
    (line,), state = ad.indicator(BARS, [])
    assert bits(line) == bits([50.0, 50.0, 10.0])
    assert state.__getstate__() == {"inner": '{"ad":10.0}'}
    (more,) = state.batch_indicator([arr(11), arr(9), arr(11), arr(20)], [True])
    assert bits(more) == bits([30.0])
    for text in ("[5.0]", '{"ad":5.0,"other":[1,{"x":2}]}'):
        state.__setstate__({"inner": text})
        assert state.__getstate__() == {"inner": '{"ad":5.0}'}
    for text, message in [("[]", "invalid length 0, expected struct IndicatorState with 1 element"),
                          ("{}", "missing field `ad`"), ('{"ad":1.0,"ad":2.0}', "duplicate field `ad`"),
                          ('{"ad":null}', "invalid type: null, expected f64"), ("5.0", "invalid type")]:
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": text})
        assert str(err.value).startswith("Deserialization failed: " + message)
    assert state.__getstate__() == {"inner": '{"ad":5.0}'}


def test_range_edges_on_one_series_and_in_lanes():
    # Ranges of exactly 2^-52 are skipped, the next double above is not; a
    # high below the low is skipped; a NaN high makes the line NaN for good.
    high = arr(EPS, np.nextafter(EPS, 1.0), 1.0, 3.0, NAN, 5.0)
    low = arr(0.0, 0.0, 2.0, 1.0, 1.0, 1.0)
    close = arr(EPS, np.nextafter(EPS, 1.0), 1.5, 3.0, 2.0, 5.0)
    volume = arr(3.0, 4.0, 5.0, 6.0, 7.0, 8.0)
    (line,), state = ad.indicator([high, low, close, volume], [])
    assert bits(line) == bits([0.0, 4.0, 4.0, 10.0, NAN, NAN])
    assert state.__getstate__() == {"inner": '{"ad":null}'}
    with pytest.raises(RuntimeError, match="^Deserialization failed: invalid type: null"):
        state.__setstate__(state.__getstate__())
    # The lanes take a range of at least 2^-52 and leave the line as it is
    # on a NaN range.
    outs, states = ad.simd_by_assets([[high, low, close, volume]] * 2, [])
    for (lane,), st in zip(outs, states):
        assert bits(lane) == bits([3.0, 7.0, 7.0, 13.0, 13.0, 21.0])
        assert st.__getstate__() == {"inner": '{"ad":21.0}'}


def test_single_bar_lengths_and_texts():
    (one,), _ = ad.indicator([arr(2.0), arr(1.0), arr(2.0), arr(7.0)], [])
    assert bits(one) == bits([7.0])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        ad.indicator([arr()] * 4, [])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidInputs$"):
        ad.indicator([arr(1.0), arr(1.0), arr(1.0), arr(1.0, 2.0)], [])
    with pytest.raises(ValueError, match=r"^Expected 0 options, got 1$"):
        ad.indicator(BARS, [1.0])
    with pytest.raises(ValueError, match=r"^Expected 4 inputs, got 3$"):
        ad.indicator(BARS[:3], [])
    for opts in ([], [3.0, 7.0], [NAN]):
        assert ad.min_data(opts) == 1
    assert not hasattr(ad, "simd_by_options")
    assert ad.__all__ == ["indicator", "info", "min_data", "simd_by_assets", "AdState"]
    assert ad.simd_by_assets.__doc__.startswith(
        "Calculate AD (Accumulation/Distribution) for multiple assets using SIMD operations")
    assert ad.AdState.__doc__ is None
    assert ad.info() == {
        "name": "ad", "full_name": "Accumulation/Distribution Line", "indicator_type": "Volume",
        "inputs": ["high", "low", "close", "volume"], "options": [], "outputs": ["ad"], "optional_outputs": [],
        "display_groups": [{"id": "ad", "label": "AD", "display_type": "Indicator", "outputs": ["ad"],
                            "offset": None}]}


def test_assets_of_different_lengths_and_errors():
    long = [np.resize(b, 9) for b in BARS]
    short = [b[:2] for b in BARS]
    outs, states = ad.simd_by_assets([long, short, long, BARS], [])
    assert [len(o[0]) for o in outs] == [9, 2, 9, 3]
    for (lane,), st, x in zip(outs, states, (long, short, long, BARS)):
        (single,), s = ad.indicator(x, [])
        # Halves and whole volumes: the lanes' rounding cannot differ here.
        assert bits(lane) == bits(single) and st.__getstate__() == s.__getstate__()
    empty = [arr()] * 4
    uneven = BARS[:3] + [arr(1.0)]
    for assets, variant in [([BARS, empty, BARS, uneven], "NotEnoughData"),
                            ([BARS, uneven, empty, BARS], "InvalidInputs")]:
        with pytest.raises(RuntimeError, match=rf"^SIMD by assets calculation failed: {variant}$"):
            ad.simd_by_assets(assets, [])
