from rowkit import SMOOTHING_OUTSIDE, Row, pairs_at

NAN = float("nan")

# Periods that truncate to one whole number ([3, 3.5], [1, 1.5]) are refused:
# apo would begin one position before the short EMA's first slot.
ROW = Row(
    module="apo",
    inputs=("close",),
    options=((3.0, 5.0), (1.0, 2.0), (2.9, 5.9), (12.0, 26.0)),
    selections=(None, (True,), (False, True), (True, True)),
    invalid_options=((0.5, 4.0), (5.0, 5.0), (26.0, 12.0), (3.0, 3.5), (1.0, 1.5), (NAN, 5.0), (3.0, NAN)),
    # Each pair (a, 1 - a) with a in (0, 1], and the long EMA's a below the
    # short one's (the truncated periods differ). The short pair's a stays
    # above the long one's at its upper end, the long one's below at its lower
    # ends, so only the pair's own range refuses them.
    impossible_states=(
        (("multipliers", 0), [5.0, -4.0]),
        (("multipliers", 0, 0), 0.0),
        (("multipliers", 0, 1), 0.25),
        (("multipliers", 1, 0), -0.5),
        (("multipliers", 1, 1), 0.5),
        (("multipliers", 1), [0.75, 0.25]),
        (("multipliers", 1), [0.5, 0.5]),
    ) + pairs_at(("multipliers", 0), SMOOTHING_OUTSIDE[2:]) + pairs_at(("multipliers", 1), SMOOTHING_OUTSIDE[:2]),
)
