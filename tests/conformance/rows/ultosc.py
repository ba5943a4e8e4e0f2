from rowkit import Row

NAN = float("nan")

ROW = Row(
    module="ultosc",
    inputs=("high", "low", "close"),
    options=((7.0, 14.0, 28.0), (1.0, 1.0, 1.0), (1.5, 1.7, 3.9), (5.0, 5.0, 5.0), (2.0, 3.0, 10.0)),
    selections=(None, (True,), (False, True), (True, True)),
    invalid_options=((0.5, 14.0, 28.0), (2.5, 2.2, 9.0), (2.5, 2.7, 2.6), (7.0, 14.0, 10.0), (NAN, 14.0, 28.0),
                     (7.0, NAN, 28.0), (7.0, 14.0, NAN)),
    lanes="exact",
)
