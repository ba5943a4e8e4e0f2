from rowkit import SMOOTHING_OUTSIDE, Row, pairs_at

NAN = float("nan")

ROW = Row(
    module="kvo",
    inputs=("high", "low", "close", "volume"),
    options=((2.0, 5.0), (1.0, 2.0), (2.9, 5.9), (34.0, 55.0)),
    selections=(None, (True,), (False, True), (True, True)),
    invalid_options=((0.5, 4.0), (5.0, 5.0), (26.0, 12.0), (NAN, 5.0), (3.0, NAN)),
    # Each pair (a, 1 - a) with a in (0, 1], and the long EMA's a at most the
    # short one's (periods that truncate alike share one). The short pair's a
    # stays above the long one's at its upper end, the long one's below at its
    # lower ends, so only the pair's own range refuses them.
    impossible_states=(
        (("multipliers", 0), [5.0, -4.0]),
        (("multipliers", 0, 0), 0.0),
        (("multipliers", 0, 1), 0.25),
        (("multipliers", 1, 0), -0.5),
        (("multipliers", 1, 1), 0.5),
        (("multipliers", 1), [0.75, 0.25]),
        (("multipliers", 1), [0.6666666666666667, 0.33333333333333326]),
    ) + pairs_at(("multipliers", 0), SMOOTHING_OUTSIDE[2:]) + pairs_at(("multipliers", 1), SMOOTHING_OUTSIDE[:2]),
)
