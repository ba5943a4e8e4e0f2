from rowkit import SMOOTHING_OUTSIDE, Row, pairs_at

ROW = Row(
    module="ema",
    inputs=("real",),
    options=((3.0,), (1.0,), (2.9,), (21.0,), (14.0,)),
    wording="first",
    label="EMA",
    min_data_counts=True,
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    range_message="Period must be >= 1",
    # (a, 1 - a) with a in (0, 1].
    impossible_states=((("multipliers",), [5.0, -4.0]), (("multipliers", 0), 0.0), (("multipliers", 1), 0.25))
    + pairs_at(("multipliers",), SMOOTHING_OUTSIDE),
)
