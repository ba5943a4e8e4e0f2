from rowkit import Row

NAN = float("nan")

# The multi-asset path floors the mean deviation at the double epsilon and
# sums the deviations in one running sum at every period, where the
# single-series path gives a zero deviation a value of 0 and sums in eight
# partial sums above period 50: last-bit differences in md and cci (period
# 60 here), and md = 2^-52 where the single path has 0. Zero runs are left
# out: over a window of zeros the running sum leaves a mean of a few ulps,
# whose deviation falls below the floor there and so changes cci by far more
# than rounding. The multi-option path is the single-series one, bit for bit.
ROW = Row(
    module="cci",
    inputs=("high", "low", "close"),
    options=((14.0,), (1.0,), (2.9,), (60.0,)),
    selections=(None, (True,), (False, True), (True, True, True)),
    wording="first",
    label="CCI",
    indicator_value_error=True,
    options_first=True,
    min_data_counts=True,
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,)),
    lanes=(1e-9, 1e-12),
    long_lanes=(1e-7, 1e-12),
    edges=("flat", "ties", "negative", "negative zero"),
    # 1 / period of the stored period (14 here).
    impossible_states=((("multiplier",), -7.0), (("multiplier",), 0.1)),
)
