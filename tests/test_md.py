"""The md module: counts and their messages, min_data, the optional sma
output, its info record, saved states and refused restores."""
import math

import numpy as np
import pytest

from dispersion_checks import (I, DispersionChecks, docstring_and_state_class, optional_mean_output,
                               refused_restore_keeps_the_old_state, walk)


class TestDispersion(DispersionChecks):
    mod, n_in, period, ok_len = "md", 1, 14.0, 15


@pytest.mark.parametrize("options, expected", [([14], 15), ([14.7], 15), ([-3], 1), ([14, 99], 15)])
def test_min_data(options, expected):
    assert I.md.min_data(options) == expected


def test_optional_mean_output():
    optional_mean_output("md")


def test_info_record():
    md = I.md.info()
    assert (md["name"], md["full_name"], md["indicator_type"], md["optional_outputs"]) == (
        "md", "Mean Deviation", "Volatility", ["sma"])


def test_docstrings_and_state_class():
    assert I.md.simd_by_assets.__doc__.startswith("Calculate MD for multiple assets using SIMD operations")
    docstring_and_state_class("md", "MdState")


@pytest.mark.parametrize(
    "bad_inner, message",
    [('{"real":[1.0,2.0],"multiplier":0.5,"sum":3.0,"period":0}', "expected period >= 1")],
)
def test_refused_restores_keep_the_old_state(bad_inner, message):
    refused_restore_keeps_the_old_state("md", bad_inner, message)


def test_nan_in_series():
    x = walk(40)
    x[20] = math.nan
    md = I.md.indicator([x], [5.0])[0][0]
    assert np.all(np.isnan(md[15:]))
    md_lanes = I.md.simd_by_assets([[x], [x]], [5.0])[0][0][0]
    assert np.all(md_lanes[15:] == 2.220446049250313e-16)
