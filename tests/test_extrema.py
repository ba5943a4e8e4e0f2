"""MAX, MIN and VHF modules: worked examples, messages and their order,
min_data, metadata, saved states and the restores they refuse."""
import numpy as np
import pytest

import kelvox as ke

MAX = ke.indicators.max
MIN = ke.indicators.min
VHF = ke.indicators.vhf
NAN = float("nan")


def arr(*v):
    return np.array(v, dtype=np.float64)


# ---------------------------------------------------------------- examples


def test_worked_examples_and_saved_texts():
    out, st = MAX.indicator([arr(1, 5, 2, 4)], [3.0])
    assert out[0].tolist() == [5.0, 5.0]
    assert st.__getstate__() == {"inner": '{"real":[2.0,4.0],"state":{"max":5.0,"trail":2},"periods":[3,2]}'}
    out, st = MIN.indicator([arr(5, 3, 4, 1, 2)], [3.0])
    assert out[0].tolist() == [3.0, 1.0, 1.0]
    out, st = VHF.indicator([arr(1, 2, 3, 4, 5)], [4.0])
    assert out[0].tolist() == [0.75]
    assert st.__getstate__() == {
        "inner": '{"state":{"min_state":{"min":2.0,"trail":3},"max_state":{"max":5.0,"trail":0},"sum":4.0},'
        '"real":[1.0,2.0,3.0,4.0,5.0],"period":4}'
    }
    # Period 1 gives the input back, NaN included.
    x = arr(3, NAN, -2)
    out, st = MAX.indicator([x], [1.0])
    np.testing.assert_array_equal(out[0], x)
    assert st.__getstate__()["inner"] == '{"real":[],"state":{"max":-2.0,"trail":0},"periods":[1,0]}'
    # optional_outputs is accepted and ignored.
    assert len(MIN.indicator([arr(1, 2, 3)], [2.0], [True])[0]) == 1
    assert len(VHF.indicator([arr(1, 2, 3)], [1.0], [])[0]) == 1


@pytest.mark.parametrize("mod", [MAX, MIN, VHF])
def test_split_runs_and_restored_states_continue_exactly(mod):
    rng = np.random.default_rng(3)
    x = 100 + np.cumsum(rng.normal(0, 1, 400))
    for period in (2.0, 14.0, 15.0, 31.0):
        whole, _ = mod.indicator([x], [period])
        head, st = mod.indicator([x[:150]], [period])
        _, st2 = mod.indicator([x[:60]], [period])
        st2.__setstate__(st.__getstate__())
        rest = st.batch_indicator([x[150:]])[0]
        rest2 = st2.batch_indicator([x[150:]])[0]
        np.testing.assert_array_equal(np.concatenate([head[0], rest]), whole[0])
        np.testing.assert_array_equal(rest, rest2)


@pytest.mark.parametrize("mod", [MAX, MIN, VHF])
def test_lanes_match_single_runs(mod):
    rng = np.random.default_rng(4)
    series = [100 + np.cumsum(rng.normal(0, 1, n)) for n in (80, 41, 120, 67)]
    outs, states = mod.simd_by_assets([[s] for s in series], [14.0])
    for s, o, st in zip(series, outs, states):
        single, sst = mod.indicator([s], [14.0])
        np.testing.assert_array_equal(o[0], single[0])
        assert st.__getstate__() == sst.__getstate__()
    sets = [[3.0], [15.0], [14.0], [40.0]]
    outs, states = mod.simd_by_options([series[2]], sets)
    for opt, o, st in zip(sets, outs, states):
        single, sst = mod.indicator([series[2]], opt)
        np.testing.assert_array_equal(o[0], single[0])
        assert st.__getstate__() == sst.__getstate__()


# ---------------------------------------------------------------- errors


@pytest.mark.parametrize("mod", [MAX, MIN, VHF])
def test_count_messages_and_their_order(mod):
    with pytest.raises(ValueError, match=r"^Expected 1 inputs, got 0$"):
        mod.indicator([], [3.0, 4.0])
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        mod.indicator([arr(1, 2, 3)], [])
    with pytest.raises(ValueError, match=r"^No assets provided$"):
        mod.simd_by_assets([], [3.0])
    for n in (1, 3, 32):
        with pytest.raises(ValueError, match=rf"^SIMD by assets only supports 2, 4, 8, or 16 assets. Got {n}$"):
            mod.simd_by_assets([[arr(1, 2, 3)]] * n, [3.0])
    with pytest.raises(ValueError, match=r"^Asset 1 expected 1 inputs, got 2$"):
        mod.simd_by_assets([[arr(1, 2, 3)], [arr(1, 2, 3), arr(1, 2, 3)]], [])
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        mod.simd_by_assets([[arr(1, 2, 3)], [arr(1, 2, 3)]], [2.0, 3.0])
    with pytest.raises(ValueError, match=r"^No options provided$"):
        mod.simd_by_options([arr(1, 2, 3)], [])
    with pytest.raises(ValueError, match=r"^SIMD by options only supports 2, 4, 8, or 16 options. Got 3$"):
        mod.simd_by_options([arr(1, 2, 3)], [[2.0]] * 3)
    with pytest.raises(ValueError, match=r"^Expected 1 inputs, got 2$"):
        mod.simd_by_options([arr(1, 2, 3), arr(1, 2, 3)], [[3.0], [5.0, 1.0]])
    with pytest.raises(ValueError, match=r"^Option set 1 expected 1 values, got 2$"):
        mod.simd_by_options([arr(1, 2, 3)], [[3.0], [5.0, 1.0]])
    with pytest.raises(TypeError, match=r"^The given array is not contiguous or is misaligned\.$"):
        mod.indicator([np.arange(20.0)[::2]], [3.0])
    with pytest.raises(TypeError, match=r"^The given array is not contiguous or is misaligned\.$"):
        mod.simd_by_assets([[arr(1, 2, 3, 4)], [np.arange(20.0)[::2]]], [2.0])


@pytest.mark.parametrize("mod, short", [(MAX, 2), (MIN, 2), (VHF, 3)])
def test_computation_errors(mod, short):
    x = arr(*range(1, short + 1))
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        mod.indicator([x], [float(short + (0 if mod is VHF else 1))])
    for bad in (0.0, 0.5, -3.0, NAN):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
            mod.indicator([x], [bad])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
            mod.simd_by_assets([[x], [x]], [bad])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
            mod.simd_by_options([x], [[bad], [1.0]])
    # The multi-series paths test lengths before the period.
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        mod.simd_by_assets([[x], [arr()]], [float(short + 5)])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        mod.simd_by_options([x], [[0.0], [100.0]])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        mod.simd_by_options([x], [[1e300], [1.0]])
    _, st = mod.indicator([arr(1, 2, 3, 4, 5)], [2.0])
    before = st.__getstate__()
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        st.batch_indicator([arr()])
    assert st.__getstate__() == before
    with pytest.raises(ValueError, match=r"^Expected 1 inputs, got 2$"):
        st.batch_indicator([arr(1), arr(2)])


def test_min_data():
    assert MAX.min_data([3.9]) == 3
    assert MAX.min_data([5, 7]) == 5
    assert MIN.min_data([14.7]) == 14
    assert MIN.min_data([-3]) == 0
    assert MIN.min_data([NAN]) == 0
    assert VHF.min_data([14]) == 15
    assert VHF.min_data([14.7]) == 15
    assert VHF.min_data([-3]) == 1
    assert VHF.min_data([1e300]) == 2**64
    assert MAX.min_data([1e300]) == 2**64 - 1
    for mod in (MAX, MIN, VHF):
        with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
            mod.min_data([])


def test_info_and_docs():
    assert MAX.info() == {
        "name": "max", "full_name": "maximum", "indicator_type": "Price", "inputs": ["real"],
        "options": ["period"], "outputs": ["max"], "optional_outputs": [],
        "display_groups": [{"id": "max", "label": "MAX", "display_type": "Overlay", "outputs": ["max"], "offset": None}],
    }
    assert MIN.info()["full_name"] == "minimum"
    assert MIN.info()["display_groups"][0]["label"] == "MIN"
    v = VHF.info()
    assert (v["full_name"], v["indicator_type"]) == ("Vertical Horizontal Filter", "Trend")
    assert v["display_groups"][0]["display_type"] == "Indicator"
    for mod, cls, word in ((MAX, "MaxState", "MAX"), (MIN, "MinState", "MIN")):
        lines = mod.simd_by_assets.__doc__.split("\n")
        assert len(lines) == 17
        assert lines[0] == f"Calculate {word} for multiple assets using SIMD operations"
        assert lines[13] == f"  - states: Vector of {cls} objects for continuing calculations"
        assert [lines[i] for i in (1, 4, 9, 14)] == ["", "", "", ""]
        assert not mod.indicator.__doc__
        assert mod.indicator.__text_signature__ == "(inputs, options, optional_outputs=None)"
        assert getattr(mod, cls).__doc__ is None
    assert VHF.VhfState.__doc__ == ""
    assert VHF.simd_by_assets.__doc__.startswith("Calculate Vertical Horizontal Filter for multiple assets")
    for cls in (MAX.MaxState, MIN.MinState, VHF.VhfState):
        assert [n for n in vars(cls) if not n.startswith("__")] == ["batch_indicator"]
        assert "get_info" not in vars(cls)


# ---------------------------------------------------------------- saved states


def test_setstate_reader_forms_and_refusals():
    _, st = MAX.indicator([arr(1, 5, 2, 4)], [3.0])
    good = st.__getstate__()
    st.__setstate__({"inner": "[[2.0,4.0],[5.0,2],[3,2]]", "other": "x"})
    assert st.__getstate__() == good
    with pytest.raises(ValueError, match=r"^Missing 'inner' key in state$"):
        st.__setstate__({})
    bad = {
        '{"real":[2,4],"state":{"max":5,"trail":2},"periods":[3,2,1]}': "trailing characters",
        '{"real":[null,4],"state":{"max":5,"trail":2},"periods":[3,2]}': "invalid type: null",
        # Refused restores: a trail at the period, a window of the wrong length.
        '{"real":[2,4],"state":{"max":5,"trail":3},"periods":[3,2]}': "expected trail below 3",
        '{"real":[2],"state":{"max":5,"trail":1},"periods":[3,2]}': "invalid length 1, expected real with 2 elements",
        '{"real":[],"state":{"max":5,"trail":0},"periods":[0,0]}': "expected period >= 1",
    }
    for text, msg in bad.items():
        with pytest.raises(RuntimeError, match=r"^Deserialization failed: .*" + msg.replace("[", r"\[")):
            st.__setstate__({"inner": text})
        assert st.__getstate__() == good
    assert st.batch_indicator([arr(3)])[0].tolist() == [4.0]

    _, m = MIN.indicator([arr(3, 1)], [1.0])
    m.__setstate__({"inner": '{"real":[],"state":{"min":3,"trail":0},"periods":[1,0]}'})
    with pytest.raises(RuntimeError, match=r"^Deserialization failed: invalid length 1, expected a tuple of size 2"):
        m.__setstate__({"inner": '{"real":[],"state":{"min":3,"trail":0},"periods":[1]}'})

    _, v = VHF.indicator([arr(1, 2, 3)], [2.0])
    v.__setstate__(
        {"inner": '{"state":{"min_state":[1,0],"max_state":{"max":2,"trail":1},"sum":4},"real":[1,2,3],"period":2}'}
    )
    with pytest.raises(RuntimeError, match=r"^Deserialization failed: "):
        v.__setstate__({"inner": "{}"})
    with pytest.raises(RuntimeError, match=r"expected min_state.trail below 2"):
        v.__setstate__(
            {"inner": '{"state":{"min_state":[1,2],"max_state":[2,1],"sum":4},"real":[1,2,3],"period":2}'}
        )
    with pytest.raises(RuntimeError, match=r"invalid length 2, expected real with 3 elements"):
        v.__setstate__({"inner": '{"state":{"min_state":[1,0],"max_state":[2,1],"sum":4},"real":[1,2],"period":2}'})
    # A NaN in the window is written as null and cannot be read back.
    _, n = MAX.indicator([arr(1, NAN, 3)], [3.0])
    with pytest.raises(RuntimeError, match=r"^Deserialization failed: "):
        n.__setstate__(n.__getstate__())
    # Continues from the restored fields as they stand: (4 - 1) / 4.
    assert v.batch_indicator([arr(4)])[0].tolist() == [0.75]
