from rowkit import Row

NAN = float("nan")

ROW = Row(
    module="fisher",
    inputs=("high", "low"),
    options=((10.0,), (1.0,), (2.9,), (4.0,), (5.0,), (30.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,)),
)
