from rowkit import Row

ROW = Row(
    module="wilders",
    inputs=("real",),
    options=((5.0,), (1.0,), (14.9,), (2.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
)
