"""ATR: worked example, saved texts, module texts, the lanes and the mends;
the shared suite covers the rest."""
import numpy as np
import pytest

from true_range_checks import INF, NAN, SAVED, C, H, L, arr, atr, bars


def test_atr_worked_example_and_saved_text():
    (a, t), state = atr.indicator([H, L, C], [3.0], [True])
    assert a.tolist() == [2.333333333333333, 2.0555555555555554]
    assert t.tolist() == [3.0, 1.0, 3.0, 1.5]
    assert state.__getstate__() == {"inner": SAVED}
    assert repr(state) == "AtrState(internal)"
    assert state.get_info() == "ATR State - internal state for Average True Range"
    assert type(state).__doc__ == "ATR State wrapper for Python"
    # One more bar (pc 11): tr = 1, and a requested tr is as long as the new bars.
    a2, t2 = state.batch_indicator([arr(11), arr(10), arr(10.5)], [True])
    assert t2.tolist() == [1.0]
    assert len(a2) == 1
    # Restoring the saved text continues identically, multipliers included.
    _, other = atr.indicator(bars(40, 1), [14.0])
    other.__setstate__({"inner": SAVED})
    assert other.batch_indicator([arr(11), arr(10), arr(10.5)])[0].tolist() == a2.tolist()


def test_atr_periods_lengths_and_selection():
    (one,), _ = atr.indicator([H, L, C], [1.9])  # period 1: each value is that bar's true range
    assert one.tolist() == [3.0, 1.0, 3.0, 1.5]
    for sel in (None, [], [False]):
        assert len(atr.indicator([H, L, C], [3.0], sel)[0]) == 1
    outs, _ = atr.indicator([H[:4], L[:4], C[:4]], [3.0], [True])  # n = p + 1
    assert [len(o) for o in outs] == [1, 3]
    with pytest.raises(RuntimeError, match=r"^ATR calculation error: Not enough data input parameter$"):
        atr.indicator([H, L, C], [14.0])


@pytest.mark.parametrize("opts", [[0.5], [NAN], [-INF]])
def test_atr_period_range_in_the_wrapper(opts):
    with pytest.raises(ValueError, match=r"^Period must be >= 1$"):
        atr.indicator([H, L, C], opts)


def test_atr_huge_periods_are_not_enough_data():
    for p in (INF, 2.0 ** 64, 1e300):
        with pytest.raises(RuntimeError, match=r"^ATR calculation error: Not enough data input parameter$"):
            atr.indicator([H, L, C], [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
            atr.simd_by_assets([[H, L, C], [H, L, C]], [p])


def test_atr_messages():
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        atr.indicator([H, L, C], [14.0, 3.0])
    with pytest.raises(ValueError, match=r"^ATR requires 3 input arrays, got 2$"):
        atr.indicator([H, L], [14.0])
    _, state = atr.indicator([H, L, C], [3.0])
    before = state.__getstate__()
    empty = np.empty(0)
    with pytest.raises(RuntimeError, match=r"^Calculation error: Not enough data input parameter$"):
        state.batch_indicator([empty, empty, empty])
    with pytest.raises(RuntimeError,
                       match=r"^Calculation error: Invalid inputs provided for the indicator calculation$"):
        state.batch_indicator([H[:3], L[:3], C[:2]])
    assert state.__getstate__() == before


@pytest.mark.parametrize("opts, expected", [([14], 15), ([14.7], 15), ([-3], 1), ([0.5], 1), ([NAN], 1),
                                            ([INF], 0), ([2.0 ** 64], 0)])
def test_atr_min_data(opts, expected):
    # A period of 2^64 or more wraps p + 1 to 0, as documented for ATR.
    assert atr.min_data(opts) == expected


def test_atr_min_data_counts():
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        atr.min_data([])


def test_atr_state_with_nan_cannot_be_restored():
    h = H.copy()
    h[4] = NAN
    _, state = atr.indicator([h, L, C], [3.0])
    inner = state.__getstate__()["inner"]
    assert inner.startswith('{"state":{"atr":null,')
    with pytest.raises(RuntimeError, match=r"^Deserialization error: invalid type: null, expected f64"):
        state.__setstate__({"inner": inner})


@pytest.mark.parametrize("inner, message", [
    ('[[1.0,2.0]]', "invalid length 1, expected struct IndicatorState with 2 elements"),
    ('{"state":[1.0],"multipliers":[0.5,0.5]}', "invalid length 1, expected struct State with 2 elements"),
    ('{"state":5,"multipliers":[0.5,0.5]}', "invalid type: integer `5`, expected struct State"),
    ('{"state":{"atr":1.0,"prev_close":1.0},"multipliers":[0.5]}', "invalid length 1, expected a tuple of size 2"),
    ('{"state":{"atr":1.0,"prev_close":1.0}}', "missing field `multipliers`"),
    ('"x"', 'invalid type: string "x", expected struct IndicatorState'),
])
def test_atr_refused_texts(inner, message):
    _, state = atr.indicator([H, L, C], [3.0])
    with pytest.raises(RuntimeError) as err:
        state.__setstate__({"inner": inner})
    assert str(err.value).startswith("Deserialization error: " + message)
    assert state.__getstate__() == {"inner": SAVED}


def test_atr_info():
    assert atr.info() == {
        "name": "atr", "full_name": "Average True Range", "indicator_type": "Volatility",
        "inputs": ["high", "low", "close"], "options": ["period"], "outputs": ["atr"],
        "optional_outputs": ["tr"],
        "display_groups": [{"id": "atr_tr", "label": "True Range", "display_type": "Indicator",
                            "outputs": ["atr", "tr"], "offset": None}]}
    assert atr.info.__doc__ == "Get ATR info"
    assert atr.min_data.__doc__ == "Get minimum data required"


# ---------------------------------------------------------------- lanes

def test_lanes_keep_their_own_true_range_rule():
    h, l, c = bars(60, 3)
    h[30] = NAN           # the lanes give pc - min(low, pc), one series NaN
    h[40], l[40] = l[40], h[40]  # high below low
    (a_lane, t_lane), = [atr.simd_by_assets([[h, l, c], [h, l, c]], [5.0], [True])[0][0]]
    (a_one, t_one), _ = atr.indicator([h, l, c], [5.0], [True])
    assert t_lane[29] == c[29] - min(l[30], c[29])
    assert np.isnan(t_one[29])
    assert t_lane[39] == max(h[40], c[39]) - min(l[40], c[39])
    assert np.isfinite(a_lane[-1]) and np.isnan(a_one[-1])
    np.testing.assert_array_equal(a_lane[:25], a_one[:25])  # the bars before the NaN high agree
    # The seed's bars follow the single-series rule on every path.
    h2 = h.copy()
    h2[2] = NAN
    (t_seed,), = [atr.simd_by_options([h2, l, c], [[5.0], [5.0]], [True])[0][0][1:]]
    assert np.isnan(t_seed[1])


def test_lane_scheduling_examples():
    lengths = (100, 60, 100, 30)
    assets = [bars(n, 10 + i) for i, n in enumerate(lengths)]
    outs, states = atr.simd_by_assets(assets, [14.0], [True])
    for k, n in enumerate(lengths):
        (a, t), single = atr.indicator(assets[k], [14.0], [True])
        assert [len(o) for o in outs[k]] == [n - 14, n - 1]
        np.testing.assert_array_equal(outs[k][0], a)
        np.testing.assert_array_equal(outs[k][1], t)
        assert states[k].__getstate__() == single.__getstate__()
    x = bars(100, 30)
    outs, states = atr.simd_by_options(x, [[20.0], [14.0], [5.0], [5.0]])
    assert [len(o[0]) for o in outs] == [80, 86, 95, 95]
    np.testing.assert_array_equal(outs[2][0], outs[3][0])


def test_lane_check_order():
    x = bars(30, 4)
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        atr.simd_by_options(x, [[40.0], [0.5]])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
        atr.simd_by_options(x, [[4.0], [NAN]])
    with pytest.raises(ValueError, match=r"^Option set 1 expected 1 values, got 2$"):
        atr.simd_by_options(x, [[14.0], [5.0, 1.0]])
