from rowkit import Row

NAN = float("nan")

# The multi-option seed fuses each square into the window's sum of squares
# (the single series and the multi-asset seed round each square first), so
# option-pair lanes agree with single runs to rounding only. In a window whose
# values are nearly equal the variance cancels to what the rounding leaves, of
# the order of value * sqrt(eps) (up to 2.6e-6 at the generated level of about
# 100, as STDDEV's row measured), times a width of at most 2.5.
ROW = Row(
    module="bbands",
    inputs=("real",),
    options=((20.0, 2.0), (1.0, 1.0), (2.9, 0.5), (14.0, 2.5), (30.0, 1.5)),
    wording="first",
    label="BBANDS",
    min_data_counts=True,
    # NaN options are refused on every path, like those out of range.
    invalid_options=((0.5, 2.0), (20.0, 0.0), (20.0, -1.0), (NAN, 2.0), (20.0, NAN)),
    range_message="Invalid options: period >= 1, std_dev > 0",
    lanes=(1e-9, 1e-4),
    long_lanes=(1e-5, 1e-4),
    # 1 / period of the stored period (20 here); a width above 0.
    impossible_states=((("multiplier",), -7.0), (("multiplier",), 0.1), (("std_dev",), -1.0), (("std_dev",), 0.0),
                       (("std_dev",), -0.0)),
)
