from rowkit import SMOOTHING_OUTSIDE, WILDER_OUTSIDE, Row, pairs_at

NAN = float("nan")

ROW = Row(
    module="keltnerchannel",
    inputs=("high", "low", "close"),
    options=((20.0, 2.0), (1.0, 1.0), (10.9, 0.5), (30.0, 1.5)),
    selections=(None, (True,), (False, True), (True, True)),
    wording="first",
    label="KeltnerChannel",
    min_data_counts=True,
    # NaN options are refused on every path, like those out of range.
    invalid_options=((0.99, 2.0), (20.0, 0.0), (20.0, -1.0), (NAN, 2.0), (20.0, NAN)),
    range_message="Invalid options: period >= 1, step > 0",
    lanes="exact",
    # A step above 0; Wilder's pair (m, 1 - m), m in [0, 1), and the average's
    # (a, 1 - a), a in (0, 1].
    impossible_states=(
        (("step",), -1.0),
        (("step",), 0.0),
        (("step",), -0.0),
        (("multipliers", 0, 0), 1.5),
        (("multipliers", 0, 1), 0.5),
        (("multipliers", 1, 0), 0.0),
        (("multipliers", 1, 1), 0.5),
    ) + pairs_at(("multipliers", 0), WILDER_OUTSIDE) + pairs_at(("multipliers", 1), SMOOTHING_OUTSIDE),
)
