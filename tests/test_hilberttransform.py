"""The Hilbert transform's own worked examples, saved texts and mends; the
shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr, fma
from average_checks import assets_match_single_runs, options_match_single_runs, saved, walk
from rowkit import assert_bits_equal

hilberttransform = kelvox.indicators.hilberttransform
roofingfilter = kelvox.indicators.roofingfilter
highpass = kelvox.indicators.highpass


def quadrature(r, k):
    return fma(r[k + 7], 0.0962, r[k + 5] * 0.5769) + fma(r[k + 3], -0.5769, r[k + 1] * -0.0962)


@pytest.mark.parametrize("options, n", [([10, 48], 56), ([48, 10], 70), ([20, 20], 40), ([1, 1], 9)])
def test_components_from_the_roofing_values(options, n):
    x = walk(n, n)
    (ip, q, roof, hp), state = hilberttransform.indicator([x], options, [True, True])
    m = max(int(options[0]), int(options[1]))
    assert (len(ip), len(q), len(roof), len(hp)) == (n - m - 7, n - m - 7, n - m, n - int(options[1]))
    assert_bits_equal(roof, roofingfilter.indicator([x], options)[0][0])
    assert_bits_equal(hp, highpass.indicator([x], [options[1]])[0][0])
    assert_bits_equal(ip, roof[4:4 + len(ip)])
    assert_bits_equal(q, [quadrature(roof, k) for k in range(len(q))])
    buffer = saved(state)["state"]["buffer"]
    assert buffer["count"] == 7 and buffer["index"] == (n - m) % 7
    # The ring holds the last seven roofing values at their slots.
    assert [buffer["vals"][(buffer["index"] - 1 - k) % 7] for k in range(7)] == roof[::-1][:7].tolist()


def test_selections():
    x = walk(60, 1)
    for sel, count in ((None, 2), ([], 2), ([True], 3), ([False, True], 3), ([True, True], 4),
                       ([True, True, True], 4)):
        assert len(hilberttransform.indicator([x], [10, 48], sel)[0]) == count
    outs, _ = hilberttransform.indicator([x], [10, 20], [False, True])
    assert len(outs[2]) == 40


def test_saved_text_and_restore_checks():
    x = np.zeros(9)
    x[8] = 1.0
    _, state = hilberttransform.indicator([x], [1, 1])
    text = state.__getstate__()["inner"]
    assert text.startswith('{"state":{"buffer":{"vals":[') and '"index":1,"count":7},"rf_state":{"ss_state":' in text
    assert text.endswith('"multipliers":[[-0.00628280588830322,-0.00013852994804330142,1.0064213358363465],'
                         '[1.0000000000000002,1.0]]}')
    before = state.__getstate__()
    s = saved(state)
    for field, value, message in (("index", 7, "invalid value: integer `7`, expected index below 7"),
                                  ("count", 8, "invalid value: integer `8`, expected count at most 7")):
        bad = json.loads(json.dumps(s))
        bad["state"]["buffer"][field] = value
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": json.dumps(bad, separators=(",", ":"))})
        assert str(err.value).startswith("Deserialization failed: " + message), str(err.value)
        assert state.__getstate__() == before
    # The high-pass pair must be one a period makes.
    bad = json.loads(json.dumps(s))
    bad["multipliers"][1] = [1.0, 0.5]
    with pytest.raises(RuntimeError) as err:
        state.__setstate__({"inner": json.dumps(bad, separators=(",", ":"))})
    assert str(err.value) == ("Deserialization failed: invalid value: floating point `0.5`, "
                              "expected multipliers[1][1] equal to 1.0")
    assert state.__getstate__() == before
    # The ring reads the object form only, without unknown keys.
    for buffer, message in (('[[0,0,0,0,0,0,0],0,7]', "invalid type: sequence"),
                            ('{"vals":[0,0,0,0,0,0,0],"index":0,"count":7,"x":1}', "unknown field `x`"),
                            ('{"vals":[0,0,0,0,0,0],"index":0,"count":7}', "invalid length 6")):
        inner = text.replace(text[text.index('{"vals"'):text.index(',"rf_state"')], buffer)
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": inner})
        assert str(err.value).startswith("Deserialization failed: " + message), str(err.value)
    # A restored ring of fewer values continues as the ring stands.
    s["state"]["buffer"]["count"] = 3
    state.__setstate__({"inner": json.dumps(s, separators=(",", ":"))})
    state.batch_indicator([arr(2.0, 3.0)])
    assert saved(state)["state"]["buffer"]["count"] == 3


def test_lane_examples():
    x = walk(100, 3)
    outs, states = hilberttransform.simd_by_options([x], [[20, 48], [48, 20]], [True, True])
    assert [[len(a) for a in o] for o in outs] == [[45, 45, 52, 52], [45, 45, 52, 80]]
    options_match_single_runs(hilberttransform, x, [[20, 48], [48, 20], [10, 10], [3, 5]], [True, True], [True, True])
    assets_match_single_runs(hilberttransform, [walk(n, n) for n in (56, 80, 57, 100)], [10, 48], [False, True],
                             [False, True])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        hilberttransform.simd_by_options([x[:55]], [[10, 48], [0.5, 2]])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        hilberttransform.simd_by_assets([[x], [x[:27]]], [0.5, 20])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        hilberttransform.simd_by_assets([[x], [x[:28]]], [0.5, 20])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        hilberttransform.simd_by_assets([[x], [x[:8]]], [-3, -3])


def test_min_data():
    assert hilberttransform.min_data([10, 48]) == 56
    assert hilberttransform.min_data([math.nan, math.nan]) == 8
    assert hilberttransform.min_data([2.0 ** 64, 1]) == 2 ** 64 + 7
    with pytest.raises(ValueError, match=r"^Expected 2 options, got 1$"):
        hilberttransform.min_data([10])
