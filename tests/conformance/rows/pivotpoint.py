from rowkit import Row

ROW = Row(
    module="pivotpoint",
    inputs=("high", "low", "close"),
    options=((3.0,), (1.0,), (5.9,), (14.0,)),
    simd_by_assets=False,
    simd_by_options=False,
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    series=False,
)
