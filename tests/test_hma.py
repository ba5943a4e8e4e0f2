"""HMA's own worked examples, saved texts and mends; the shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox
from arrays import arr

hma = kelvox.indicators.hma

LINE = np.arange(3.0, 25.0, 3.0)  # 3, 6, ..., 24
WORKED = ('{"state":{"prev_diff":{"vals":[22.0,25.0],"index":0,"capacity":2,"count":2,"prev_idx":1},'
          '"state1":{"sum":78.0,"weighted_sum":210.0},"state2":{"sum":45.0,"weighted_sum":69.0},'
          '"weighted_sumsqrt":25.0,"sumsqrt":25.0},"multipliers":[2.0,3.0,[0.25,10.0,4.0],[0.5,3.0,2.0]],'
          '"real":[15.0,18.0,21.0,24.0],"period":4,"period2":2}')


def test_worked_example_state_and_continuation():
    (out,), state = hma.indicator([LINE], [4.0])
    assert out.tolist() == [21.0, 24.0]
    assert state.__getstate__() == {"inner": WORKED}
    (more,) = state.batch_indicator([arr(27)])
    assert more.tolist() == [27.0]
    assert state.__getstate__()["inner"] == (
        '{"state":{"prev_diff":{"vals":[28.0,25.0],"index":1,"capacity":2,"count":2,"prev_idx":0},'
        '"state1":{"sum":90.0,"weighted_sum":240.0},"state2":{"sum":51.0,"weighted_sum":78.0},'
        '"weighted_sumsqrt":28.0,"sumsqrt":28.0},"multipliers":[2.0,3.0,[0.25,10.0,4.0],[0.5,3.0,2.0]],'
        '"real":[18.0,21.0,24.0,27.0],"period":4,"period2":2}')
    # Every lane path, with one asset or option set longer than the other, ends in the same record.
    outs, states = hma.simd_by_assets([[LINE], [np.concatenate([arr(1, 2, 3), LINE])]], [4.0])
    assert outs[0][0].tolist() == [21.0, 24.0] and states[0].__getstate__() == {"inner": WORKED}
    outs, states = hma.simd_by_options([LINE], [[4.0], [2.0]])
    assert outs[0][0].tolist() == [21.0, 24.0] and states[0].__getstate__() == {"inner": WORKED}


def test_period_two_example_and_short_series():
    (out,), state = hma.indicator([arr(1, 2, 3, 4, 5)], [2.0])
    assert out.tolist() == [4.333333333333334, 5.333333333333333]
    s = json.loads(state.__getstate__()["inner"])
    assert s["state"]["prev_diff"] == {"vals": [16 / 3], "index": 0, "capacity": 1, "count": 1, "prev_idx": 0}
    assert s["multipliers"] == [1.0, 1.0, [0.5, 3.0, 2.0], [1.0, 1.0, 1.0]]
    assert (s["real"], s["period"], s["period2"]) == ([4.0, 5.0], 2, 1)
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        hma.indicator([arr(1, 2, 3)], [2.0])
    (line,), _ = hma.indicator([np.arange(1.0, 11.0)], [4.0])
    np.testing.assert_allclose(line, [7, 8, 9, 10], rtol=1e-14)


@pytest.mark.parametrize("opts, expected", [([4], 7), ([9, 5], 13), ([-3], 1), ([15], 19), ([16], 21),
                                            ([math.nan], 1), ([math.inf], 2 ** 64 - 1 + 2 ** 32 + 1)])
def test_min_data(opts, expected):
    assert hma.min_data(opts) == expected


def test_min_data_needs_the_period():
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        hma.min_data([])


@pytest.mark.parametrize("n", [12, 13])
def test_shortest_series(n):
    # Period 9: s = 3, so 13 values give one output.
    x = np.linspace(1.0, 2.0, n)
    if n < 13:
        with pytest.raises(RuntimeError, match=r"NotEnoughData$"):
            hma.indicator([x], [9.0])
    else:
        assert len(hma.indicator([x], [9.0])[0][0]) == 1


def test_period_one_is_invalid_on_every_path():
    # The half window would be empty: every difference undefined and the
    # state unrestorable, so periods below 2 are refused like those below 1.
    x = np.arange(50.0)
    for bad in (1.0, 1.5, 0.99, math.nan):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
            hma.indicator([x], [bad])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
            hma.simd_by_assets([[x], [x]], [bad])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
            hma.simd_by_options([x], [[4.0], [bad]])
    # The lane paths test lengths before the period.
    with pytest.raises(RuntimeError, match=r"NotEnoughData$"):
        hma.simd_by_assets([[x], [arr()]], [0.5])
    with pytest.raises(RuntimeError, match=r"NotEnoughData$"):
        hma.simd_by_options([x], [[0.5], [100.0]])
    for huge in (1e30, math.inf):
        with pytest.raises(RuntimeError, match=r"NotEnoughData$"):
            hma.simd_by_assets([[x], [x]], [huge])


def test_lane_paths_over_many_chunks_and_join_points():
    rng = np.random.default_rng(5)
    xs = [100 + np.cumsum(rng.normal(size=n)) for n in (3000, 1500, 2999, 40)]
    outs, states = hma.simd_by_assets([[x] for x in xs], [30.0])
    more = rng.normal(size=7) + 100
    for x, (o,), st in zip(xs, outs, states):
        (single,), sst = hma.indicator([x], [30.0])
        np.testing.assert_allclose(o, single, rtol=1e-12)
        np.testing.assert_allclose(st.batch_indicator([more])[0], sst.batch_indicator([more])[0], rtol=1e-12)
        # The ring comes back in the slots the single-series path uses.
        a, b = (json.loads(s.__getstate__()["inner"])["state"]["prev_diff"] for s in (st, sst))
        assert (a["index"], a["prev_idx"]) == (b["index"], b["prev_idx"])
        np.testing.assert_allclose(a["vals"], b["vals"], rtol=1e-12)
    periods = [[2.0], [3.0], [4.7], [9.0], [16.0], [30.0], [100.0], [1500.0]]
    outs, _ = hma.simd_by_options([xs[0]], periods)
    for (p,), (o,) in zip(periods, outs):
        np.testing.assert_allclose(o, hma.indicator([xs[0]], [p])[0][0], rtol=1e-12)


def test_saved_state_readers():
    (_, ), state = hma.indicator([LINE], [4.0])
    twin = hma.indicator([np.arange(30.0)], [9.0])[1]
    s = json.loads(WORKED)
    # Array forms at either level, keys in any order, unknown keys skipped.
    as_array = [s["state"], s["multipliers"], s["real"], s["period"], s["period2"]]
    inner_array = dict(s, state=[s["state"][k] for k in ("prev_diff", "state1", "state2", "weighted_sumsqrt",
                                                         "sumsqrt")])
    shuffled = dict(reversed(list(dict(s, extra={"a": [1, {"b": 2}]}).items())))
    for text in (json.dumps(as_array), json.dumps(inner_array), json.dumps(shuffled)):
        twin.__setstate__({"inner": text})
        assert twin.batch_indicator([arr(27)])[0].tolist() == [27.0]
    before = twin.__getstate__()
    bad = [
        (json.dumps(as_array[:4]), "invalid length 4, expected struct IndicatorState with 5 elements"),
        (json.dumps(as_array + [1]), "trailing"),
        (json.dumps(dict(s, period=4.0)), "invalid type"),
        (json.dumps(dict(s, period=-4)), "invalid"),
        (json.dumps(dict(s, multipliers=s["multipliers"][:3])), "invalid length 3, expected a tuple of size 4"),
        (json.dumps(dict(s, multipliers=[2, 3, [0.25, 10], [0.5, 3, 2]])), "expected a tuple of size 3"),
        ('{"real":[1],"real":[1]}', "duplicate field `real`"),
        (json.dumps({k: v for k, v in s.items() if k != "period2"}), "missing field `period2`"),
        (json.dumps({k: v for k, v in s.items() if k not in ("state", "period2")}), "missing field `state`"),
        (json.dumps(dict(s, state=dict(s["state"], prev_diff=[[22, 25], 0, 2, 2, 1]))), "invalid type"),
        # Restored records are checked against what the continuation relies on.
        (json.dumps(dict(s, real=[1, 2, 3])), "invalid length 3, expected real with 4 elements"),
        (json.dumps(dict(s, period2=1)), "period2"),
        (json.dumps(dict(s, period=1, period2=0, real=[1])), "period"),
        (json.dumps(dict(s, state=dict(s["state"], prev_diff=dict(s["state"]["prev_diff"], index=2)))), "index"),
        (json.dumps(dict(s, state=dict(s["state"], prev_diff=dict(s["state"]["prev_diff"], count=1)))), "count"),
        (json.dumps(dict(s, state=dict(s["state"], prev_diff={"vals": [1, 2, 3], "index": 0, "capacity": 3,
                                                             "count": 3, "prev_idx": 2}))), "capacity"),
        # The constants are the period's, bit for bit.
        (json.dumps(dict(s, multipliers=[3, 3, [0.25, 10, 4], [0.5, 3, 2]])),
         "invalid value: floating point `3.0`, expected multipliers[0] equal to 2.0"),
        (json.dumps(dict(s, multipliers=[2, 3, [0.25, 10, 4], [0.5, 3, 1]])),
         "invalid value: floating point `1.0`, expected multipliers[3][2] equal to 2.0"),
    ]
    for text, words in bad:
        with pytest.raises(RuntimeError) as e:
            twin.__setstate__({"inner": text})
        assert str(e.value).startswith("Deserialization failed: ") and words in str(e.value), (text, str(e.value))
        assert twin.__getstate__() == before
    # "sumsqrt" as a JSON integer reads as the double.
    twin.__setstate__({"inner": WORKED.replace('"sumsqrt":25.0', '"sumsqrt":25')})
    assert twin.__getstate__() == {"inner": WORKED}
    # A NaN input makes the sums NaN: saved as null, not restorable.
    _, nan_state = hma.indicator([np.concatenate([LINE, arr(math.nan)])], [4.0])
    assert "null" in nan_state.__getstate__()["inner"]
    with pytest.raises(RuntimeError, match=r"^Deserialization failed: invalid type: null"):
        twin.__setstate__(nan_state.__getstate__())


def test_messages():
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        hma.indicator([arr(1)], [4, 2])
    with pytest.raises(ValueError, match=r"^Expected 1 inputs, got 2$"):
        hma.indicator([arr(1), arr(2)], [])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        hma.indicator([np.arange(6.0)], [4.0])
    assert hma.simd_by_assets.__doc__.startswith("Calculate Hull Moving Average for multiple assets")
