from rowkit import Row

ROW = Row(
    module="obv",
    inputs=("close", "volume"),
    options=((),),
    simd_by_options=False,
)
