from rowkit import Row

ROW = Row(
    module="ichimoku",
    inputs=("high", "low", "close"),
    options=((9.0, 26.0), (1.5, 1.9), (2.2, 2.8), (1.0, 2.5), (5.0, 21.0), (3.0, 4.0)),
    selections=(None, (True,)),
    invalid_options=((0.5, 10.0), (10.0, 10.0), (26.0, 9.0), (float("nan"), 26.0), (9.0, float("nan"))),
)
