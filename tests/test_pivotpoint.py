"""The pivotpoint module: one seven-value array per call, second-wording
messages, min_data without + 1, and saved states."""
import json

import numpy as np
import pytest

import kelvox as ke
from arrays import arr

pivot = ke.indicators.pivotpoint
nan = float("nan")


HIGH = arr(10, 12, 11, 11.5)
LOW = arr(9.5, 9, 10, 10.5)
CLOSE = arr(10, 11, 10.5, 12)


def test_worked_example_and_continuation():
    outs, state = pivot.indicator([HIGH, LOW, CLOSE], [3.0])
    assert len(outs) == 1
    assert outs[0].tolist() == [7, 8, 10, 11, 13, 14, 16]
    assert json.loads(state.__getstate__()["inner"]) == {
        "high": [11.0, 11.5], "low": [10.0, 10.5], "close": [10.5, 12.0], "period": 3}
    out = state.batch_indicator([arr(13), arr(11), arr(13)])
    assert [o.tolist() for o in out] == [[8, 9, 11, 12, 14, 15, 17]]
    assert json.loads(state.__getstate__()["inner"]) == {
        "high": [11.5, 13.0], "low": [10.5, 11.0], "close": [12.0, 13.0], "period": 3}
    # Five new bars still give one array of seven values.
    out = state.batch_indicator([arr(1, 2, 3, 4, 5), arr(0, 1, 2, 3, 4), arr(1, 2, 3, 4, 5)])
    assert len(out) == 1 and len(out[0]) == 7


def test_nan_and_lengths():
    high = HIGH.copy()
    high[2] = nan
    assert pivot.indicator([high, LOW, CLOSE], [3.0])[0][0].tolist() == [7, 8, 10, 11, 13, 14, 16]
    close = CLOSE.copy()
    close[3] = nan
    assert np.isnan(pivot.indicator([HIGH, LOW, close], [3.0])[0][0]).all()
    # Exactly `period` bars are enough; period 1 keeps nothing.
    assert len(pivot.indicator([HIGH[:3], LOW[:3], CLOSE[:3]], [3.0])[0][0]) == 7
    outs, state = pivot.indicator([HIGH, LOW, CLOSE], [1.0])
    assert json.loads(state.__getstate__()["inner"]) == {"high": [], "low": [], "close": [], "period": 1}
    pp = (12 + (11.5 + 10.5)) / 3
    assert outs[0][3] == pp


@pytest.mark.parametrize(
    "args, exc, message",
    [
        (([HIGH, LOW], [3.0, 1.0]), ValueError, "Expected 3 inputs, got 2"),
        (([HIGH, LOW, CLOSE], [3.0, 1.0]), ValueError, "Expected 1 options, got 2"),
        (([HIGH, LOW, CLOSE], []), ValueError, "Expected 1 options, got 0"),
        (([HIGH, LOW, CLOSE], [0.5]), RuntimeError, "Indicator calculation failed: InvalidOptions"),
        (([HIGH, LOW, CLOSE], [nan]), RuntimeError, "Indicator calculation failed: InvalidOptions"),
        (([HIGH[:2], LOW[:2], CLOSE[:2]], [3.0]), RuntimeError, "Indicator calculation failed: NotEnoughData"),
        # The length test comes before the comparison of lengths.
        (([HIGH[:2], LOW, CLOSE], [3.0]), RuntimeError, "Indicator calculation failed: NotEnoughData"),
        (([HIGH, LOW[:3], CLOSE], [3.0]), RuntimeError, "Indicator calculation failed: InvalidInputs"),
        (([HIGH, LOW, CLOSE], [2.0**64]), RuntimeError, "Indicator calculation failed: NotEnoughData"),
        (([HIGH, np.arange(8.0)[::2], CLOSE], [3.0]), TypeError,
         "The given array is not contiguous or is misaligned."),
    ],
)
def test_indicator_messages_in_check_order(args, exc, message):
    with pytest.raises(exc) as e:
        pivot.indicator(*args)
    assert str(e.value) == message


def test_min_data_info_and_module_shape():
    assert pivot.min_data([3.0]) == 3
    assert pivot.min_data([3.9, 7.0]) == 3
    assert pivot.min_data([-1.0]) == 0
    assert pivot.min_data([nan]) == 0
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        pivot.min_data([])
    assert pivot.info()["outputs"] == ["s3", "s2", "s1", "pp", "r1", "r2", "r3"]
    assert pivot.info()["display_groups"] == [
        {"id": "pivotpoint", "label": "PIVOTPOINT", "display_type": "Overlay",
         "outputs": ["s3", "s2", "s1", "pp", "r1", "r2", "r3"], "offset": None}]
    assert pivot.info()["inputs"] == ["high", "low", "close"]
    assert list(pivot.__all__) == ["indicator", "info", "min_data", "PivotpointState"]
    assert not hasattr(pivot, "simd_by_assets") and not hasattr(pivot, "simd_by_options")
    _, state = pivot.indicator([HIGH, LOW, CLOSE], [3.0])
    assert type(state).__doc__ is None
    assert not hasattr(state, "get_info")
    assert pivot.indicator.__doc__ is None or pivot.indicator.__doc__ == ""


def test_batch_errors_leave_the_state():
    _, state = pivot.indicator([HIGH, LOW, CLOSE], [3.0])
    before = state.__getstate__()
    with pytest.raises(ValueError, match=r"^Expected 3 inputs, got 1$"):
        state.batch_indicator([arr(1)])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        state.batch_indicator([arr(), arr(), arr()])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidInputs$"):
        state.batch_indicator([arr(1, 2), arr(1), arr(1, 2)])
    assert state.__getstate__() == before


def test_saved_states():
    _, a = pivot.indicator([HIGH, LOW, CLOSE], [3.0])
    _, b = pivot.indicator([HIGH, LOW, CLOSE], [2.0])
    b.__setstate__(a.__getstate__())
    bar = [arr(13), arr(11), arr(13)]
    assert np.array_equal(a.batch_indicator(bar)[0], b.batch_indicator(bar)[0])
    before = b.__getstate__()
    with pytest.raises(ValueError, match=r"^Missing 'inner' key in state$"):
        b.__setstate__({})
    with pytest.raises(RuntimeError) as e:
        b.__setstate__({"inner": "x"})
    assert str(e.value).startswith("Deserialization failed: ")
    # Buffers that do not hold period - 1 bars would leave the window short.
    with pytest.raises(RuntimeError) as e:
        b.__setstate__({"inner": '{"high":[1,2],"low":[1,2],"close":[1],"period":3}'})
    assert str(e.value).startswith("Deserialization failed: invalid length 1, expected close with 2 elements")
    assert b.__getstate__() == before
