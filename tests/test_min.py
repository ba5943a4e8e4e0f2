"""The min module: a worked example, messages and their order, min_data,
metadata, saved states and the restores they refuse."""
import pytest

from extrema_checks import MIN, NAN, ExtremaChecks, arr, lane_docs


class TestExtrema(ExtremaChecks):
    mod, state_class, short = MIN, "MinState", 2


def test_worked_examples():
    out, st = MIN.indicator([arr(5, 3, 4, 1, 2)], [3.0])
    assert out[0].tolist() == [3.0, 1.0, 1.0]
    # optional_outputs is accepted and ignored.
    assert len(MIN.indicator([arr(1, 2, 3)], [2.0], [True])[0]) == 1


def test_min_data():
    assert MIN.min_data([14.7]) == 14
    assert MIN.min_data([-3]) == 0
    assert MIN.min_data([NAN]) == 0


def test_info_and_docs():
    assert MIN.info()["full_name"] == "minimum"
    assert MIN.info()["display_groups"][0]["label"] == "MIN"
    lane_docs(MIN, "MinState", "MIN")


def test_setstate_reader_forms_and_refusals():
    _, m = MIN.indicator([arr(3, 1)], [1.0])
    m.__setstate__({"inner": '{"real":[],"state":{"min":3,"trail":0},"periods":[1,0]}'})
    with pytest.raises(RuntimeError, match=r"^Deserialization failed: invalid length 1, expected a tuple of size 2"):
        m.__setstate__({"inner": '{"real":[],"state":{"min":3,"trail":0},"periods":[1]}'})
