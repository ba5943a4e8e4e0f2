from rowkit import Row

NAN = float("nan")

ROW = Row(
    module="stoch",
    inputs=("high", "low", "close"),
    # Window lengths on either side of the search widths' seams (4/5, 29/30).
    options=((14.0, 3.0, 3.0), (1.0, 1.0, 1.0), (4.0, 2.0, 1.0), (5.0, 3.0, 3.0), (14.7, 3.2, 3.9), (30.0, 5.0, 4.0)),
    selections=(None, (False, False)),
    wording="first",
    label="STOCH",
    min_data_counts=True,
    # NaN periods are refused on every path, like periods below 1.
    invalid_options=((0.5, 3.0, 3.0), (14.0, 0.0, 3.0), (14.0, 3.0, -1.0), (NAN, 3.0, 3.0), (14.0, NAN, 3.0),
                     (14.0, 3.0, NAN)),
    range_message="All periods must be >= 1",
    lanes="exact",
    # The rings' capacities are the slowing and %D periods.
    impossible_states=((("multipliers", 0), 0.25), (("multipliers", 1), 0.5)),
)
