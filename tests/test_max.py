"""The max module: worked examples, messages and their order, min_data,
metadata, saved states and the restores they refuse."""
import numpy as np
import pytest

from extrema_checks import MAX, NAN, ExtremaChecks, arr, lane_docs


class TestExtrema(ExtremaChecks):
    mod, state_class, short = MAX, "MaxState", 2


def test_worked_examples_and_saved_texts():
    out, st = MAX.indicator([arr(1, 5, 2, 4)], [3.0])
    assert out[0].tolist() == [5.0, 5.0]
    assert st.__getstate__() == {"inner": '{"real":[2.0,4.0],"state":{"max":5.0,"trail":2},"periods":[3,2]}'}
    # Period 1 gives the input back, NaN included.
    x = arr(3, NAN, -2)
    out, st = MAX.indicator([x], [1.0])
    np.testing.assert_array_equal(out[0], x)
    assert st.__getstate__()["inner"] == '{"real":[],"state":{"max":-2.0,"trail":0},"periods":[1,0]}'


def test_min_data():
    assert MAX.min_data([3.9]) == 3
    assert MAX.min_data([5, 7]) == 5
    assert MAX.min_data([1e300]) == 2**64 - 1


def test_info_and_docs():
    assert MAX.info() == {
        "name": "max", "full_name": "maximum", "indicator_type": "Price", "inputs": ["real"],
        "options": ["period"], "outputs": ["max"], "optional_outputs": [],
        "display_groups": [{"id": "max", "label": "MAX", "display_type": "Overlay", "outputs": ["max"], "offset": None}],
    }
    lane_docs(MAX, "MaxState", "MAX")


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


def test_nan_in_the_window_is_saved_as_null_and_not_read_back():
    _, n = MAX.indicator([arr(1, NAN, 3)], [3.0])
    with pytest.raises(RuntimeError, match=r"^Deserialization failed: "):
        n.__setstate__(n.__getstate__())
