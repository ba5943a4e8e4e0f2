from rowkit import WILDER_OUTSIDE, Row, pairs_at

NAN = float("nan")

# No lanes: every unit runs the single-series computation, so the multi-lane
# paths give its bits.
ROW = Row(
    module="supertrend",
    inputs=("high", "low", "close"),
    options=((10.0, 3.0), (1.0, 2.0), (2.9, 1.5), (14.0, 0.5)),
    selections=(None, (True,), (False, True), (True, True, True)),
    invalid_options=((0.5, 3.0), (0.0, 3.0), (NAN, 3.0), (10.0, 0.0), (10.0, -1.0), (10.0, NAN)),
    lanes="exact",
    # A step above 0; Wilder's pair (m, 1 - m) with m in [0, 1).
    impossible_states=((("step",), 0.0), (("step",), -0.0), (("step",), -3.0), (("multipliers", 0), 1.0),
                       (("multipliers", 1), 0.1))
    + pairs_at(("multipliers",), WILDER_OUTSIDE),
)
