from rowkit import Row

ROW = Row(
    module="supersmoother",
    inputs=("real",),
    options=((10.0,), (1.0,), (2.5,), (48.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
)
