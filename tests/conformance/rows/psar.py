from rowkit import Row

NAN = float("nan")

# No lanes: every unit runs the single-series computation, so the multi-lane
# paths give its bits.
ROW = Row(
    module="psar",
    inputs=("high", "low"),
    options=((0.02, 0.2), (0.01, 0.1), (0.05, 0.5), (0.2, 0.21)),
    invalid_options=((0.0, 0.2), (-0.02, 0.2), (0.2, 0.2), (0.3, 0.2), (NAN, 0.2), (0.02, NAN)),
    lanes="exact",
    assets_outputs_required=True,
    # Options the computation refuses, and accelerations outside them (just
    # outside too).
    impossible_states=((("options",), [0.3, 0.2]), (("options", 0), 0.0), (("options", 0), -0.0),
                       (("options", 1), 0.02), (("state", "accel"), 5.0), (("state", "accel"), 0.01),
                       (("state", "accel"), 0.019999999999999997), (("state", "accel"), 0.20000000000000004)),
)
