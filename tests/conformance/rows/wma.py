from rowkit import Row

ROW = Row(
    module="wma",
    inputs=("real",),
    options=((3.0,), (1.0,), (7.9,), (20.0,)),
    selections=(None, (True,), (False,)),
    wording="first",
    label="WMA",
    option_count_message="WMA requires exactly 1 option (period)",
    min_data_counts=True,
    min_data_count_message="WMA requires exactly 1 option (period)",
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    range_message="Period must be >= 1",
    impossible_states=((("multipliers", 0), 0.5), (("multipliers", 1), 5.0), (("multipliers", 2), 2.0)),
)
