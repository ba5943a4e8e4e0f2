from rowkit import Row

# No lanes: every unit runs the single-series computation, so the multi-lane
# paths give its bits. `indicator` tests the option ranges itself; a NaN
# passes that test and is refused by the computation (the module's own
# tests), so the rows of refused options here hold no NaN.
ROW = Row(
    module="chandelierexit",
    inputs=("high", "low", "close"),
    options=((22.0, 3.0), (1.0, 2.0), (2.9, 1.5), (14.0, 0.5), (30.0, 3.0)),
    selections=(None, (True,), (False, True), (True, True, True, True)),
    wording="first",
    label="ChandelierExit",
    min_data_counts=True,
    invalid_options=((0.5, 3.0), (0.0, 3.0), (-2.0, 3.0), (22.0, 0.0), (22.0, -1.0)),
    range_message="Invalid options: period >= 1, multiplier > 0",
    lanes="exact",
    # A step above 0, and Wilder's pair of the stored period (22 here).
    impossible_states=(
        (("multipliers", 0), 0.0),
        (("multipliers", 0), -1.0),
        (("multipliers", 0), -0.0),
        (("multipliers", 1), [0.5, 0.5]),
        (("multipliers", 1, 1), 0.5),
    ),
)
