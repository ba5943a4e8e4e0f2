from rowkit import SMOOTHING_OUTSIDE, Row, pairs_at

ROW = Row(
    module="trix",
    inputs=("real",),
    options=((5.0,), (1.0,), (2.0,), (3.9,), (14.0,)),
    selections=(None, (True,), (False, True), (False, False, True), (True, True, True)),
    wording="first",
    label="TRIX",
    indicator_value_error=True,
    options_first=True,
    min_data_counts=True,
    min_data_count_message="TRIX requires exactly 1 option: period",
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    # (a, 1 - a) with a in (0, 1].
    impossible_states=((("multipliers",), [5.0, -4.0]), (("multipliers", 0), 0.0), (("multipliers", 1), 0.5))
    + pairs_at(("multipliers",), SMOOTHING_OUTSIDE),
)
