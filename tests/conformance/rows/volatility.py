from rowkit import Row

ROW = Row(
    module="volatility",
    inputs=("real",),
    options=((3.0,), (1.0,), (2.9,), (14.0,), (30.0,)),
    invalid_options=((0.99,), (0.0,), (-3.0,), (float("nan"),)),
)
