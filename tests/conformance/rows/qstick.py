from rowkit import Row

NAN = float("nan")

ROW = Row(
    module="qstick",
    inputs=("open", "close"),
    options=((3.0,), (1.0,), (2.9,), (14.0,), (30.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,)),
    impossible_states=((("multiplier",), 0.25), (("multiplier",), -0.3333333333333333)),
)
