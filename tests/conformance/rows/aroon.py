from rowkit import Row

ROW = Row(
    module="aroon",
    inputs=("high", "low"),
    options=((14.0,), (1.0,), (2.9,), (4.0,), (5.0,), (29.0,), (30.0,), (50.0,)),
    wording="first",
    label="AROON",
    indicator_value_error=True,
    options_first=True,
    min_data_counts=True,
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    # 100 / period of the stored period (14 here).
    impossible_states=((("multiplier",), -7.0), (("multiplier",), 10.0)),
)
