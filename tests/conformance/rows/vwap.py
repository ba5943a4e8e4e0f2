from rowkit import Row

ROW = Row(
    module="vwap",
    inputs=("high", "low", "close", "volume"),
    options=((),),
    selections=(None, (True,)),
    simd_by_options=False,
)
