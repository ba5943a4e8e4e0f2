"""The stddev module: counts and their messages, min_data, the optional sma
output, its info record, saved states and refused restores."""
import math

import numpy as np
import pytest

from dispersion_checks import (I, DispersionChecks, docstring_and_state_class, optional_mean_output,
                               refused_restore_keeps_the_old_state, walk)


class TestDispersion(DispersionChecks):
    mod, n_in, period, ok_len = "stddev", 1, 5.0, 6


@pytest.mark.parametrize(
    "options, expected",
    [([5], 6), ([5.9], 6), ([-3], 1), ([0.5], 1), ([float("nan")], 1), ([2.0**64], 2**64)],
)
def test_min_data(options, expected):
    assert I.stddev.min_data(options) == expected


def test_stddev_min_data_counts():
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        I.stddev.min_data([5, 2])


def test_optional_mean_output():
    optional_mean_output("stddev")


def test_info_record():
    assert I.stddev.info()["display_groups"] == [
        {"id": "stddev", "label": "STDDEV", "display_type": "Indicator", "outputs": ["stddev"], "offset": None},
        {"id": "sma", "label": "SMA", "display_type": "Overlay", "outputs": ["sma"], "offset": None},
    ]


def test_docstrings_and_state_class():
    assert I.stddev.simd_by_assets.__doc__.startswith(
        "Calculate STDDEV (Standard Deviation) for multiple assets using SIMD operations")
    docstring_and_state_class("stddev", "StddevState")
    assert I.stddev.StddevState.__doc__ == ""


@pytest.mark.parametrize(
    "bad_inner, message",
    [('{"real":[1.0],"state":{"sum":1.0,"sum_sq":1.0},"period":2,"multiplier":0.5}',
      "invalid length 1, expected real with 2 elements")],
)
def test_refused_restores_keep_the_old_state(bad_inner, message):
    refused_restore_keeps_the_old_state("stddev", bad_inner, message)


def test_nan_in_series():
    x = walk(40)
    x[20] = math.nan
    sd = I.stddev.indicator([x], [5.0], [True])[0]
    assert np.all(sd[0][15:] == 2.220446049250313e-16) and np.all(np.isnan(sd[1][15:]))
