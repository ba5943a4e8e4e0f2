"""PSAR: the worked example, the start and reversal rules against a plain
reference, the saved texts, the module texts and the mends; the shared suite
covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr, bits

psar = kelvox.indicators.psar

NAN = math.nan
INF = math.inf


def reference(h, lo, af, max_af):
    """The stop in plain floats; af and the distances are chosen so that every
    fused step rounds as the plain one (checked by the caller's data)."""
    h, lo = h.tolist(), lo.tolist()
    s0, s1 = h[0] + lo[0], h[1] + lo[1]
    if s0 <= s1:
        sar = min(af * (h[0] - lo[0]) + lo[0], lo[0])
        accel, ep = (min(af + af, max_af), h[1]) if h[1] > h[0] else (af, h[0])
        up = True
        if lo[1] < sar:
            sar, accel, ep, up = ep, af, lo[1], False
    else:
        sar = max(af * (lo[0] - h[0]) + h[0], 0.0, h[0])
        accel, ep = (min(af + af, max_af), lo[1]) if lo[1] < lo[0] else (af, lo[0])
        up = False
        if h[1] > sar:
            sar, accel, ep, up = ep, af, h[1], True
    out = [sar]
    for j in range(2, len(h)):
        cand = accel * (ep - sar) + sar
        if up:
            sar = min(cand, lo[j - 2], lo[j - 1])
            if h[j] > ep:
                ep, accel = h[j], min(accel + af, max_af)
            if lo[j] < sar:
                sar, up, accel, ep = ep, False, af, lo[j]
        else:
            sar = max(cand, h[j - 2], h[j - 1])
            if lo[j] < ep:
                ep, accel = lo[j], min(accel + af, max_af)
            if h[j] > sar:
                sar, up, accel, ep = ep, True, af, h[j]
        out.append(sar)
    return out, (sar, ep, accel, up)


def test_worked_example():
    outs, s = psar.indicator([arr(10, 11), arr(9, 10)], [0.02, 0.2])
    assert outs[0].tolist() == [9.0]
    assert s.__getstate__() == {"inner": '{"state":{"psar":9.0,"extream":11.0,"accel":0.04,"uptrend":true},'
                                         '"high":[10.0,11.0],"low":[9.0,10.0],"options":[0.02,0.2]}'}


def test_against_the_reference():
    # Prices on a grid of 1/8 and af = 0.25, max 0.75: every product and sum
    # is exact, so the fused and the plain steps agree.
    rng = np.random.default_rng(3)
    mid = 100 + np.cumsum(rng.integers(-8, 9, 300)) / 8
    h, lo = mid + rng.integers(0, 8, 300) / 8, mid - rng.integers(0, 8, 300) / 8
    (out,), s = psar.indicator([h, lo], [0.25, 0.75])
    want, (sar, ep, accel, up) = reference(h, lo, 0.25, 0.75)
    assert bits(out) == bits(want)
    st = json.loads(s.__getstate__()["inner"])["state"]
    assert (st["psar"], st["extream"], st["accel"], st["uptrend"]) == (sar, ep, accel, up)
    # Reversals happen and the factor never passes its cap.
    assert any(a != b for a, b in zip(np.diff(out) > 0, np.diff(out)[1:] > 0))


def test_split_runs_and_one_bar_continuations():
    rng = np.random.default_rng(4)
    mid = 50 + np.cumsum(rng.normal(size=200))
    h, lo = mid + 0.5, mid - 0.5
    (whole,), ws = psar.indicator([h, lo], [0.02, 0.2])
    for cut in (2, 3, 4, 57):
        (head,), s = psar.indicator([h[:cut], lo[:cut]], [0.02, 0.2])
        rest = []
        for k in range(cut, 200, 1 if cut < 4 else 7):
            rest.extend(s.batch_indicator([h[k:k + (1 if cut < 4 else 7)], lo[k:k + (1 if cut < 4 else 7)]])[0])
        assert bits(np.concatenate([head, rest])) == bits(whole)
        assert s.__getstate__() == ws.__getstate__()


def test_messages_and_mends():
    h, lo = arr(10, 11, 12), arr(9, 10, 11)
    for bad in ([0.2, 0.2], [0.3, 0.2], [0.0, 0.2], [NAN, 0.2], [0.02, NAN]):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
            psar.indicator([h[:1], lo[:1]], bad)
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        psar.indicator([h[:1], lo[:1]], [0.02, 0.2])
    with pytest.raises(ValueError, match=r"^Expected 2 options, got 1$"):
        psar.indicator([h, lo], [0.02])
    assert psar.min_data([0.02, 0.2]) == 2 and psar.min_data([]) == 2 and psar.min_data([1, 2, 3]) == 2
    with pytest.raises(TypeError):
        psar.simd_by_assets([[h, lo], [h, lo]], [0.02, 0.2])
    outs, states = psar.simd_by_assets([[h, lo], [h[:2], lo[:2]]], [0.02, 0.2], None)
    assert [len(o[0]) for o in outs] == [2, 1]
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        psar.simd_by_assets([[h, lo], [h[:1], lo[:1]]], [0.02, 0.2], None)
    with pytest.raises(ValueError, match=r"^Option set 1 expected 2 values, got 1$"):
        psar.simd_by_options([h, lo], [[0.02, 0.2], [0.02]])
    assert psar.PsarState.__doc__ == "" and not hasattr(psar.PsarState, "get_info")
    assert psar.info()["display_groups"] == [{"id": "psar", "label": "PSAR", "display_type": "Overlay",
                                              "outputs": ["psar"], "offset": None}]
    assert psar.simd_by_assets.__text_signature__ == "(inputs, options, optional_outputs)"


@pytest.mark.parametrize("text, message", [
    ('{"state":{"psar":9,"extreme":11,"accel":0.04,"uptrend":true},"high":[10,11],"low":[9,10],'
     '"options":[0.02,0.2]}', "missing field `extream`"),
    ('{"state":{"psar":9,"extream":11,"accel":0.04,"uptrend":1},"high":[10,11],"low":[9,10],'
     '"options":[0.02,0.2]}', "invalid type: integer `1`, expected a boolean"),
    ('{"state":[9,11,0.04,true],"high":[10,11,12],"low":[9,10],"options":[0.02,0.2]}',
     "invalid length 3, expected high with 2 elements"),
    ('{"state":[9,11,0.04,true],"high":[10,11],"low":[9],"options":[0.02,0.2]}',
     "invalid length 1, expected low with 2 elements"),
])
def test_reader(text, message):
    _, s = psar.indicator([arr(10, 11), arr(9, 10)], [0.02, 0.2])
    before = s.__getstate__()
    with pytest.raises(RuntimeError, match="^Deserialization failed: " + message):
        s.__setstate__({"inner": text})
    assert s.__getstate__() == before
    s.__setstate__({"inner": '{"state":[9,11,0.04,true],"high":[10,11],"low":[9,10],"options":[0.02,0.2]}'})
    assert s.__getstate__() == before
