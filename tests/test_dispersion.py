"""Module-level behaviour of stddev, md, volatility and cvi: counts and their
messages, min_data, info records, saved states and refused restores."""
import math

import numpy as np
import pytest

import kelvox as ke

I = ke.indicators


def walk(n, seed=0):
    rng = np.random.default_rng(seed)
    return np.round(100.0 + np.cumsum(rng.normal(0.0, 1.0, n)), 2)


def bars(n, seed=0):
    h = walk(n, seed)
    return h, h - 0.5 - np.abs(walk(n, seed + 1) - walk(n, seed + 1).mean()) / 50.0


@pytest.mark.parametrize(
    "mod, options, expected",
    [
        ("stddev", [5], 6), ("stddev", [5.9], 6), ("stddev", [-3], 1), ("stddev", [0.5], 1),
        ("stddev", [float("nan")], 1), ("stddev", [2.0**64], 2**64),
        ("md", [14], 15), ("md", [14.7], 15), ("md", [-3], 1), ("md", [14, 99], 15),
        ("volatility", [14], 16), ("volatility", [14.7], 16), ("volatility", [-3], 2), ("volatility", [0.5], 2),
        ("volatility", [2.0**64], 2**64 + 1),
        ("cvi", [5], 10), ("cvi", [3.5], 7), ("cvi", [0.4], 0), ("cvi", [-3], 0), ("cvi", [14, 99], 28),
        ("cvi", [1e300], 2**64 - 1),
    ],
)
def test_min_data(mod, options, expected):
    assert getattr(I, mod).min_data(options) == expected


@pytest.mark.parametrize("mod", ["stddev", "md", "volatility", "cvi"])
def test_min_data_without_options(mod):
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        getattr(I, mod).min_data([])


def test_stddev_min_data_counts():
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        I.stddev.min_data([5, 2])


@pytest.mark.parametrize(
    "mod, n_in, period, ok_len",
    [("stddev", 1, 5.0, 6), ("md", 1, 14.0, 15), ("volatility", 1, 14.0, 16), ("cvi", 2, 5.0, 10)],
)
def test_lengths_and_errors(mod, n_in, period, ok_len):
    m = getattr(I, mod)
    x = walk(ok_len)
    ins = [x] if n_in == 1 else [x, x - 1.0]
    outs, state = m.indicator(ins, [period])
    assert [len(o) for o in outs] == [1]
    assert type(state).__name__ == mod.capitalize() + "State"
    short = [a[:-1] for a in ins]
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        m.indicator(short, [period])
    for bad in (0.5, 0.0, float("nan")):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
            m.indicator(ins, [bad])
    with pytest.raises(ValueError, match=rf"^Expected {n_in} inputs, got {n_in + 1}$"):
        m.indicator(ins + [x], [period])
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        m.indicator(ins, [period, 2.0])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        state.batch_indicator([a[:0] for a in ins])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        m.simd_by_assets([ins, short], [period])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        m.simd_by_assets([ins, ins], [float("nan")])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
        m.simd_by_options(ins, [[period], [float("nan")]])
    with pytest.raises(ValueError, match=r"^SIMD by assets only supports 2, 4, 8, or 16 assets. Got 3$"):
        m.simd_by_assets([ins] * 3, [period])
    with pytest.raises(ValueError, match=r"^No assets provided$"):
        m.simd_by_assets([], [period])
    with pytest.raises(ValueError, match=rf"^Asset 1 expected {n_in} inputs, got {n_in + 1}$"):
        m.simd_by_assets([ins, ins + [x]], [period])
    with pytest.raises(ValueError, match=r"^Option set 1 expected 1 values, got 2$"):
        m.simd_by_options(ins, [[5.0], [10.0, 2.0]])
    with pytest.raises(TypeError, match=r"^The given array is not contiguous or is misaligned\.$"):
        m.simd_by_assets([ins, [np.repeat(a, 2)[::2] for a in ins]], [period])


@pytest.mark.parametrize("mod", ["stddev", "md"])
def test_optional_mean_output(mod):
    m = getattr(I, mod)
    x = walk(40)
    for sel, n in ((None, 1), ([], 1), ([False], 1), ([False, True], 1), ([True], 2)):
        outs, _ = m.indicator([x], [5.0], sel)
        assert len(outs) == n
    outs, states = m.simd_by_assets([[x], [x[3:]]], [5.0], [True])
    assert [len(o) for o in outs] == [2, 2]
    np.testing.assert_array_equal(outs[0][1], m.indicator([x], [5.0], [True])[0][1])


@pytest.mark.parametrize("mod", ["volatility", "cvi"])
def test_no_optional_outputs(mod):
    m = getattr(I, mod)
    ins = [walk(30)] if mod == "volatility" else list(bars(30))
    for sel in (None, [], [True], [False]):
        assert len(m.indicator(ins, [5.0], sel)[0]) == 1


def test_info_records():
    assert I.stddev.info()["display_groups"] == [
        {"id": "stddev", "label": "STDDEV", "display_type": "Indicator", "outputs": ["stddev"], "offset": None},
        {"id": "sma", "label": "SMA", "display_type": "Overlay", "outputs": ["sma"], "offset": None},
    ]
    md = I.md.info()
    assert (md["name"], md["full_name"], md["indicator_type"], md["optional_outputs"]) == (
        "md", "Mean Deviation", "Volatility", ["sma"])
    vol = I.volatility.info()
    assert (vol["full_name"], vol["outputs"], vol["optional_outputs"]) == ("Volatility Indicator", ["volatility"], [])
    cvi = I.cvi.info()
    assert (cvi["full_name"], cvi["inputs"], cvi["outputs"]) == ("Chaikin Volatility Indicator", ["high", "low"], ["cvi"])


def test_docstrings_and_state_classes():
    assert I.stddev.simd_by_assets.__doc__.startswith(
        "Calculate STDDEV (Standard Deviation) for multiple assets using SIMD operations")
    assert I.md.simd_by_assets.__doc__.startswith("Calculate MD for multiple assets using SIMD operations")
    assert I.volatility.simd_by_assets.__doc__.startswith(
        "Calculate Annualized Historical Volatility for multiple assets using SIMD operations")
    assert I.cvi.simd_by_assets.__doc__.startswith(
        "Calculate CVI (Chaikin Volatility Index) for multiple assets using SIMD operations")
    for name, cls in (("stddev", "StddevState"), ("md", "MdState"), ("volatility", "VolatilityState"),
                      ("cvi", "CviState")):
        m = getattr(I, name)
        assert m.__all__ == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", cls]
        assert not hasattr(getattr(m, cls), "get_info")
    assert I.stddev.StddevState.__doc__ == ""
    assert I.cvi.CviState.__doc__ is None


def test_cvi_worked_example_state_text():
    h = np.array([12, 14, 14, 12, 16, 12, 14], dtype=float)
    outs, state = I.cvi.indicator([h, np.full(7, 10.0)], [3.0])
    assert outs[0].tolist() == [-8.928571428571429, 30.681818181818183]
    assert state.__getstate__() == {
        "inner": '{"state":{"vals":[3.59375,4.375,3.1875],"index":1,"capacity":3,"count":3,"prev_idx":0},'
        '"multiplier":[0.5,0.5]}'
    }


@pytest.mark.parametrize(
    "mod, bad_inner, message",
    [
        ("stddev", '{"real":[1.0],"state":{"sum":1.0,"sum_sq":1.0},"period":2,"multiplier":0.5}',
         "invalid length 1, expected real with 2 elements"),
        ("md", '{"real":[1.0,2.0],"multiplier":0.5,"sum":3.0,"period":0}', "expected period >= 1"),
        ("volatility",
         '{"state":{"buffer":{"vals":[0.1],"index":1,"capacity":1,"count":1,"prev_idx":0},'
         '"stddev_state":{"sum":0.1,"sum_sq":0.01},"prev_real":1.0},"multiplier":1.0}',
         "expected index below 1"),
        ("cvi", "{}", "missing field `state`"),
        ("cvi", '{"state":{"vals":[1.0],"index":0,"capacity":1,"count":1,"prev_idx":0},"multiplier":[1.0,0.0]} x',
         "trailing characters"),
    ],
)
def test_refused_restores_keep_the_old_state(mod, bad_inner, message):
    m = getattr(I, mod)
    ins = [walk(40)] if mod != "cvi" else list(bars(40))
    _, state = m.indicator(ins, [4.0])
    before = state.__getstate__()
    with pytest.raises(RuntimeError, match=r"^Deserialization failed: ") as e:
        state.__setstate__({"inner": bad_inner})
    assert message in str(e.value)
    assert state.__getstate__() == before


@pytest.mark.parametrize("mod", ["stddev", "md", "volatility", "cvi"])
def test_restored_states_continue_to_the_same_bits(mod):
    m = getattr(I, mod)
    n = 120
    ins = [walk(n, 3)] if mod != "cvi" else list(bars(n, 3))
    head = [a[:60] for a in ins]
    tail = [a[60:] for a in ins]
    _, s1 = m.indicator(head, [7.0])
    _, s2 = m.indicator([a[:30] for a in ins], [3.0])
    s2.__setstate__(s1.__getstate__())
    for a, b in zip(s1.batch_indicator(tail), s2.batch_indicator(tail)):
        np.testing.assert_array_equal(a, b)
    # States from the lane paths continue like the single-series one.
    _, lane_states = m.simd_by_options(head, [[7.0], [3.0]])
    whole = m.indicator(ins, [7.0])[0][0]
    cont = lane_states[0].batch_indicator(tail)[0]
    np.testing.assert_array_equal(cont, whole[len(whole) - len(cont):])


def test_nan_in_series():
    x = walk(40)
    x[20] = math.nan
    sd = I.stddev.indicator([x], [5.0], [True])[0]
    assert np.all(sd[0][15:] == 2.220446049250313e-16) and np.all(np.isnan(sd[1][15:]))
    md = I.md.indicator([x], [5.0])[0][0]
    assert np.all(np.isnan(md[15:]))
    md_lanes = I.md.simd_by_assets([[x], [x]], [5.0])[0][0][0]
    assert np.all(md_lanes[15:] == 2.220446049250313e-16)
