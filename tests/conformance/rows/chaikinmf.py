from rowkit import Row

NAN = float("nan")

ROW = Row(
    module="chaikinmf",
    inputs=("high", "low", "close", "volume"),
    options=((14.0,), (1.0,), (2.9,), (30.0,)),
    selections=(None, (True,)),
    wording="first",
    label="ChaikinMF",
    indicator_value_error=True,
    options_first=True,
    min_data_counts=True,
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,)),
    lanes="exact",
)
