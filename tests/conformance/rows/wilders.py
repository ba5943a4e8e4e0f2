from rowkit import WILDER_OUTSIDE, Row, pairs_at

ROW = Row(
    module="wilders",
    inputs=("real",),
    options=((5.0,), (1.0,), (14.9,), (2.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    # 0.2 is not the pair's complement 1 - 0.8; Wilder's m lies in [0, 1).
    impossible_states=((("multipliers",), [1.5, -0.5]), (("multipliers", 0), 1.0), (("multipliers", 1), 0.2))
    + pairs_at(("multipliers",), WILDER_OUTSIDE),
)
