from rowkit import Row

NAN = float("nan")

ROW = Row(
    module="mass",
    inputs=("high", "low"),
    options=((9.0,), (1.0,), (2.9,), (25.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,)),
    lanes="exact",
    impossible_states=((("multipliers", 0), 0.25), (("multipliers", 1), 0.75)),
)
