from rowkit import SMOOTHING_OUTSIDE, Row, pairs_at

NAN = float("nan")

# The lanes round each bar's product before adding it to the AD line, where
# a single-series run adds it in one fused multiply-add; the averages follow
# the line, so every output drifts by a rounding per bar on the scale of the
# line (volumes up to 1e5 per bar here) and the tolerance is absolute.
ROW = Row(
    module="adosc",
    inputs=("high", "low", "close", "volume"),
    options=((3.0, 10.0), (1.0, 2.0), (2.5, 4.9), (12.0, 26.0), (1.9, 3.0)),
    selections=(None, (True,), (False, False, True), (True, True, True)),
    # Equal truncations (2.2 and 2.7, 1 and 1.5) would start the short
    # average's output a value early: refused like the others.
    invalid_options=((0.5, 10.0), (5.0, 5.0), (5.0, 4.0), (2.2, 2.7), (1.0, 1.5), (NAN, 10.0), (3.0, NAN),
                     (-1.0, 3.0)),
    lanes=(1e-12, 1e-8),
    long_lanes=(1e-12, 1e-5),
    # Each pair (a, 1 - a) with a in (0, 1], and the long average's a below
    # the short one's (the truncated periods differ). The short pair's a stays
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
