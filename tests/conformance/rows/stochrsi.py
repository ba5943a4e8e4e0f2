from rowkit import Row

NAN = float("nan")

# Unchanged values long enough to zero both RSI averages (every unchanged
# value at period 1; the flat and zero stretches at any period) give an RSI
# of 0 / 0, which a saved state writes as null and cannot read back: those
# stretches and period 1 are left to the module's own tests.
ROW = Row(
    module="stochrsi",
    inputs=("real",),
    options=((14.0,), (2.0,), (2.9,), (5.0,), (31.0,)),
    selections=(None, (True,), (False,)),
    wording="first",
    label="STOCHRSI",
    indicator_value_error=True,
    options_first=True,
    min_data_counts=True,
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,)),
    edges=("ties", "negative", "negative zero"),
    # 1/14 is not the pair's complement 1 - 13/14.
    impossible_states=((("multipliers", 0), 0.9), (("multipliers", 1), 0.07142857142857142)),
)
