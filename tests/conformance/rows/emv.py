from rowkit import Row

ROW = Row(
    module="emv",
    inputs=("high", "low", "volume"),
    options=((),),
    selections=(None, (True,)),
    simd_by_options=False,
)
