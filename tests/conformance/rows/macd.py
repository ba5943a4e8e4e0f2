from rowkit import Row

NAN = float("nan")

# Signal period 1 is left to the module's own tests: its shortest series has
# no long-EMA value, so a split run's first piece returns one array fewer.
ROW = Row(
    module="macd",
    inputs=("real",),
    options=((12.0, 26.0, 9.0), (3.0, 5.0, 2.0), (1.0, 2.0, 2.0), (1.0, 1.5, 3.0), (2.5, 7.9, 3.5)),
    selections=(None, (True,), (False, True), (True, True)),
    wording="first",
    label="MACD",
    min_data_counts=True,
    invalid_options=((0.5, 4.0, 3.0), (5.0, 5.0, 3.0), (26.0, 12.0, 9.0), (12.0, 26.0, 0.0), (NAN, 5.0, 3.0),
                     (3.0, NAN, 3.0), (3.0, 5.0, NAN)),
    range_message="Invalid periods: short_period >= 1, long_period > short_period, signal_period >= 1",
    impossible_states=((("multipliers", 0), [5.0, -4.0]), (("multipliers", 0, 0), 0.0), (("multipliers", 1, 1), 0.5),
                       (("multipliers", 2, 0), 1.5)),
)
