from rowkit import SMOOTHING_OUTSIDE, Row, pairs_at

# Period 1 is left to the module's own tests: its shortest series has no EMA
# value, so a split run's first piece returns one array fewer.
ROW = Row(
    module="dema",
    inputs=("real",),
    options=((5.0,), (2.0,), (3.9,), (21.0,)),
    selections=(None, (True,)),
    wording="first",
    label="DEMA",
    indicator_value_error=True,
    options_first=True,
    min_data_counts=True,
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    # (a, 1 - a) with a in (0, 1].
    impossible_states=((("multipliers",), [5.0, -4.0]), (("multipliers", 0), 0.0), (("multipliers", 1), 0.5))
    + pairs_at(("multipliers",), SMOOTHING_OUTSIDE),
)
