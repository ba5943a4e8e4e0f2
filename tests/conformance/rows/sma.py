from rowkit import Row

ROW = Row(
    module="sma",
    inputs=("real",),
    options=((3.0,), (1.0,), (7.9,), (14.0,), (2.0,)),
    wording="first",
    label="SMA",
    min_data_counts=True,
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    range_message="Period must be >= 1",
    impossible_states=((("multiplier",), -7.0), (("multiplier",), 0.25)),
)
