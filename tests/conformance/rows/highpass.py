from rowkit import Row

ROW = Row(
    module="highpass",
    inputs=("real",),
    options=((10.0,), (1.0,), (2.0,), (4.9,), (48.0,)),
    invalid_options=((0.99,), (0.0,), (-3.0,), (float("nan"),)),
)
