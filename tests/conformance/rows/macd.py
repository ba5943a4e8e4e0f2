from rowkit import SMOOTHING_OUTSIDE, Row, pairs_at

NAN = float("nan")

# Signal period 1 is left to the module's own tests: its shortest series has
# no long-EMA value, so a split run's first piece returns one array fewer.
ROW = Row(
    module="macd",
    inputs=("real",),
    options=((12.0, 26.0, 9.0), (3.0, 5.0, 2.0), (1.0, 2.0, 2.0), (1.0, 1.5, 3.0), (2.5, 7.9, 3.5)),
    selections=(None, (True,), (False, True), (True, True)),
    wording="first",
    label="MACD",
    min_data_counts=True,
    invalid_options=((0.5, 4.0, 3.0), (5.0, 5.0, 3.0), (26.0, 12.0, 9.0), (12.0, 26.0, 0.0), (NAN, 5.0, 3.0),
                     (3.0, NAN, 3.0), (3.0, 5.0, NAN)),
    range_message="Invalid periods: short_period >= 1, long_period > short_period, signal_period >= 1",
    # Each pair (a, 1 - a) with a in (0, 1], and the long EMA's a at most the
    # short one's (periods that truncate alike share one). The short pair's a
    # stays above the long one's at its upper end, the long one's below at its
    # lower ends, so only the pair's own range refuses them.
    impossible_states=((("multipliers", 0), [5.0, -4.0]), (("multipliers", 0, 0), 0.0), (("multipliers", 1, 1), 0.5),
                       (("multipliers", 2, 0), 1.5), (("multipliers", 1), [0.15384615384615388, 0.8461538461538461]))
    + pairs_at(("multipliers", 0), SMOOTHING_OUTSIDE[2:]) + pairs_at(("multipliers", 1), SMOOTHING_OUTSIDE[:2])
    + pairs_at(("multipliers", 2), SMOOTHING_OUTSIDE),
)
