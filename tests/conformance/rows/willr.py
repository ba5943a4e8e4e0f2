from rowkit import Row

WILLR_COUNT = "WILLR requires exactly 1 option: period"

ROW = Row(
    module="willr",
    inputs=("high", "low", "close"),
    # Periods on either side of the search widths' seams.
    options=((14.0,), (1.0,), (4.0,), (5.9,), (29.0,), (30.0,)),
    selections=(None, (True,), (False, True), (True, True)),
    wording="first",
    label="WILLR",
    indicator_value_error=True,
    options_first=True,
    option_count_message=WILLR_COUNT,
    min_data_counts=True,
    min_data_count_message=WILLR_COUNT,
    # A NaN period is refused on every path, like one below 1.
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    lanes="exact",
)
