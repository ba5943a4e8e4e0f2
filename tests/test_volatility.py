"""The volatility module: counts and their messages, min_data, its info
record, saved states and refused restores."""
import pytest

from dispersion_checks import (I, DispersionChecks, docstring_and_state_class, no_optional_outputs,
                               refused_restore_keeps_the_old_state)


class TestDispersion(DispersionChecks):
    mod, n_in, period, ok_len = "volatility", 1, 14.0, 16


@pytest.mark.parametrize(
    "options, expected",
    [([14], 16), ([14.7], 16), ([-3], 2), ([0.5], 2), ([2.0**64], 2**64 + 1)],
)
def test_min_data(options, expected):
    assert I.volatility.min_data(options) == expected


def test_no_optional_outputs():
    no_optional_outputs("volatility")


def test_info_record():
    vol = I.volatility.info()
    assert (vol["full_name"], vol["outputs"], vol["optional_outputs"]) == ("Volatility Indicator", ["volatility"], [])


def test_docstrings_and_state_class():
    assert I.volatility.simd_by_assets.__doc__.startswith(
        "Calculate Annualized Historical Volatility for multiple assets using SIMD operations")
    docstring_and_state_class("volatility", "VolatilityState")


@pytest.mark.parametrize(
    "bad_inner, message",
    [('{"state":{"buffer":{"vals":[0.1],"index":1,"capacity":1,"count":1,"prev_idx":0},'
      '"stddev_state":{"sum":0.1,"sum_sq":0.01},"prev_real":1.0},"multiplier":1.0}',
      "expected index below 1")],
)
def test_refused_restores_keep_the_old_state(bad_inner, message):
    refused_restore_keeps_the_old_state("volatility", bad_inner, message)
