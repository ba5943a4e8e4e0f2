from rowkit import Row

NAN = float("nan")

ROW = Row(
    module="smaenvelope",
    inputs=("real",),
    options=((3.0, 2.5), (1.0, 10.0), (7.9, 0.5), (14.0, 100.0), (2.0, 150.0)),
    wording="first",
    label="SmaEnvelope",
    min_data_counts=True,
    invalid_options=((0.5, 2.0), (0.0, 2.0), (-3.0, 2.0), (NAN, 2.0), (3.0, 0.0), (3.0, -1.0), (3.0, NAN)),
    range_message="Invalid options: period >= 1, percentage > 0",
    impossible_states=((("multipliers", 0), 0.25), (("multipliers", 1), -0.025), (("multipliers", 1), -0.0)),
)
