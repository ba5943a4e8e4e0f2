"""The vhf module: a worked example, messages and their order, min_data,
metadata, saved states and the restores they refuse."""
import pytest

from extrema_checks import VHF, ExtremaChecks, arr


class TestExtrema(ExtremaChecks):
    mod, state_class, short = VHF, "VhfState", 3


def test_worked_examples_and_saved_texts():
    out, st = VHF.indicator([arr(1, 2, 3, 4, 5)], [4.0])
    assert out[0].tolist() == [0.75]
    assert st.__getstate__() == {
        "inner": '{"state":{"min_state":{"min":2.0,"trail":3},"max_state":{"max":5.0,"trail":0},"sum":4.0},'
        '"real":[1.0,2.0,3.0,4.0,5.0],"period":4}'
    }
    # optional_outputs is accepted and ignored.
    assert len(VHF.indicator([arr(1, 2, 3)], [1.0], [])[0]) == 1


def test_min_data():
    assert VHF.min_data([14]) == 15
    assert VHF.min_data([14.7]) == 15
    assert VHF.min_data([-3]) == 1
    assert VHF.min_data([1e300]) == 2**64


def test_info_and_docs():
    v = VHF.info()
    assert (v["full_name"], v["indicator_type"]) == ("Vertical Horizontal Filter", "Trend")
    assert v["display_groups"][0]["display_type"] == "Indicator"
    assert VHF.VhfState.__doc__ == ""
    assert VHF.simd_by_assets.__doc__.startswith("Calculate Vertical Horizontal Filter for multiple assets")


def test_setstate_reader_forms_and_refusals():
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
    # Continues from the restored fields as they stand: (4 - 1) / 4.
    assert v.batch_indicator([arr(4)])[0].tolist() == [0.75]
