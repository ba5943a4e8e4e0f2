from rowkit import Row

NAN = float("nan")

ROW = Row(
    module="vwma",
    inputs=("close", "volume"),
    options=((3.0,), (1.0,), (2.9,), (14.0,), (30.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,)),
)
