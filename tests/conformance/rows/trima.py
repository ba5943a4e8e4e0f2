from rowkit import Row

ROW = Row(
    module="trima",
    inputs=("real",),
    options=((5.0,), (1.0,), (2.0,), (3.0,), (4.0,), (7.9,), (30.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    impossible_states=((("multiplier",), 0.2), (("multiplier",), 0.11111111111111112)),
)
