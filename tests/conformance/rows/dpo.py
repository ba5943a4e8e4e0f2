from rowkit import Row

NAN = float("nan")

ROW = Row(
    module="dpo",
    inputs=("real",),
    options=((4.0,), (1.0,), (2.0,), (3.9,), (20.0,), (31.0,)),
    selections=(None, (True,), (False,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,)),
    # 1 / period of the stored period (4 here).
    impossible_states=((("multiplier",), -7.0), (("multiplier",), 0.5)),
)
