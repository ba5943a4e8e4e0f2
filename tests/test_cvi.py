"""The cvi module: counts and their messages, min_data, its info record, a
worked example with its saved text, and refused restores."""
import numpy as np
import pytest

from dispersion_checks import (I, DispersionChecks, docstring_and_state_class, no_optional_outputs,
                               refused_restore_keeps_the_old_state)


class TestDispersion(DispersionChecks):
    mod, n_in, period, ok_len = "cvi", 2, 5.0, 10


@pytest.mark.parametrize(
    "options, expected",
    [([5], 10), ([3.5], 7), ([0.4], 0), ([-3], 0), ([14, 99], 28), ([1e300], 2**64 - 1)],
)
def test_min_data(options, expected):
    assert I.cvi.min_data(options) == expected


def test_no_optional_outputs():
    no_optional_outputs("cvi")


def test_info_record():
    cvi = I.cvi.info()
    assert (cvi["full_name"], cvi["inputs"], cvi["outputs"]) == ("Chaikin Volatility Indicator", ["high", "low"], ["cvi"])


def test_docstrings_and_state_class():
    assert I.cvi.simd_by_assets.__doc__.startswith(
        "Calculate CVI (Chaikin Volatility Index) for multiple assets using SIMD operations")
    docstring_and_state_class("cvi", "CviState")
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
    "bad_inner, message",
    [
        ("{}", "missing field `state`"),
        ('{"state":{"vals":[1.0],"index":0,"capacity":1,"count":1,"prev_idx":0},"multiplier":[1.0,0.0]} x',
         "trailing characters"),
        # One slot: period 1, whose multipliers are (1, 0).
        ('{"state":{"vals":[1.0],"index":0,"capacity":1,"count":1,"prev_idx":0},"multiplier":[0.5,0.5]}',
         "invalid value: floating point `0.5`, expected multiplier[0] equal to 1.0"),
    ],
)
def test_refused_restores_keep_the_old_state(bad_inner, message):
    refused_restore_keeps_the_old_state("cvi", bad_inner, message)
