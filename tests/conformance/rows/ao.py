from rowkit import Row

ROW = Row(
    module="ao",
    inputs=("high", "low"),
    selections=(None, (True,), (False, True), (False, False, True), (True, True, True)),
    simd_by_options=False,
)
