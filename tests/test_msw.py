"""The sine wave's own worked examples, quirks and mends; the shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr
from average_checks import saved, walk

msw = kelvox.indicators.msw


def test_worked_examples():
    (sine, lead), _ = msw.indicator([arr(1, 1, 1)], [2])
    assert sine.tolist() == [1.0] and lead.tolist() == [0.7071067811865476]
    (sine, lead), state = msw.indicator([arr(1, 2, 3, 4, 5, 6)], [4])
    assert sine.tolist() == [0.7071067811865476, 0.7071067811865476]
    assert np.all(np.abs(lead) < 1e-15)
    s = saved(state)
    assert s["real"] == [3.0, 4.0, 5.0, 6.0] and s["period"] == 4
    assert len(s["cos_twiddles"]) == len(s["sin_twiddles"]) == 4 and s["cos_twiddles"][-1] == 1.0
    assert list(s) == ["state", "real", "period", "cos_twiddles", "sin_twiddles"]
    assert list(s["state"]) == ["rp", "ip", "wr", "wi"]
    # Over several series each window's bin is summed afresh: [1, 1, 1] gives
    # a zero real part and the other branch.
    outs, _ = msw.simd_by_assets([[arr(1, 1, 1)], [arr(1, 1, 1)]], [2], None)
    assert outs[0][0].tolist() == [-1.0] and outs[0][1].tolist() == [-0.7071067811865477]


def test_lengths_and_checks():
    x = walk(15, 1)
    assert [len(a) for a in msw.indicator([x], [14])[0]] == [1, 1]
    assert msw.indicator([x], [4.9])[1].__getstate__() == msw.indicator([x], [4])[1].__getstate__()
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        msw.indicator([x[:14]], [14])
    for bad in (0.5, math.nan):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
            msw.indicator([x], [bad])
    assert msw.min_data([14]) == msw.min_data([14.9]) == 15 and msw.min_data([0.5]) == 1
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        msw.min_data([])
    outs, _ = msw.simd_by_options([walk(100, 2)], [[5], [20]])
    assert [len(o[0]) for o in outs] == [95, 80]
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        msw.simd_by_options([walk(20, 2)], [[5], [20]])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        msw.simd_by_assets([[x], [arr()]], [0.5], None)
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        msw.simd_by_assets([[x], [x]], [0.5], None)


def test_continuation_and_nan():
    x = walk(60, 3)
    whole = msw.indicator([x], [10])[0]
    first, state = msw.indicator([x[:30]], [10])
    rest = state.batch_indicator([x[30:]])
    for a, b, c in zip(whole, first, rest):
        assert np.array_equal(a, np.concatenate([b, c]))
    assert saved(state)["real"] == x[-10:].tolist()
    x[40] = math.nan
    (sine, lead), _ = msw.indicator([x], [10])
    assert set(sine[30:].tolist()) == {-1.0} and set(lead[30:].tolist()) == {-0.7071067811865477}


def test_restore_checks_lengths():
    _, state = msw.indicator([walk(20, 4)], [5])
    before = state.__getstate__()
    for field, value, message in (("real", [1.0, 2.0], "invalid length 2, expected real with 5 elements"),
                                  ("cos_twiddles", [1.0], "invalid length 1, expected cos_twiddles with 5 elements"),
                                  ("sin_twiddles", [], "invalid length 0, expected sin_twiddles with 5 elements"),
                                  ("period", 0, "invalid value: integer `0`, expected period >= 1")):
        bad = json.loads(before["inner"])
        bad[field] = value
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": json.dumps(bad, separators=(",", ":"))})
        assert str(err.value).startswith("Deserialization failed: " + message), str(err.value)
        assert state.__getstate__() == before
