from rowkit import Row

ROW = Row(
    module="tr",
    inputs=("high", "low", "close"),
    options=((),),
    simd_by_options=False,
)
