from rowkit import Row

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
)
