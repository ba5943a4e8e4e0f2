from rowkit import Row

ROW = Row(
    module="donchianchannel",
    inputs=("high", "low"),
    # Periods on either side of the search widths' seams (14/15, 50/51).
    options=((10.0,), (1.0,), (2.9,), (14.0,), (15.0,), (50.0,), (51.0,)),
    wording="first",
    label="DonchianChannel",
    min_data_counts=True,
    # A NaN period is refused on every path, like one below 1.
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    range_message="Invalid options: period >= 1",
    lanes="exact",
)
