from rowkit import WILDER_OUTSIDE, Row, pairs_at

ROW = Row(
    module="rsi",
    inputs=("real",),
    options=((14.0,), (1.0,), (2.0,), (5.9,), (30.0,)),
    wording="first",
    label="RSI",
    min_data_counts=True,
    # A NaN period is refused on every path, the multi-lane ones included.
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    range_message="Period must be >= 1",
    # 1/14 is not the pair's complement 1 - 13/14; Wilder's h lies in [0, 1)
    # (h = 1 would freeze both averages).
    impossible_states=((("multipliers",), [1.5, -0.5]), (("multipliers", 0), -0.0),
                       (("multipliers", 1), 0.07142857142857142))
    + pairs_at(("multipliers",), WILDER_OUTSIDE),
)
