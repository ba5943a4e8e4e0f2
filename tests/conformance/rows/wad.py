from rowkit import Row

ROW = Row(
    module="wad",
    inputs=("high", "low", "close"),
    options=((),),
    simd_by_options=False,
)
