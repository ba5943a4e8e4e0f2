from rowkit import Row

ROW = Row(
    module="ao",
    inputs=("high", "low"),
    selections=(None, (True,), (False, True), (False, False, True), (True, True, True)),
    simd_by_options=False,
    # The window lengths are fixed, and so are 1 / 5 and 1 / 34.
    impossible_states=((("multipliers", 0), 0.25), (("multipliers", 1), 0.2)),
)
