from rowkit import Row

NAN = float("nan")

ROW = Row(
    module="vosc",
    inputs=("volume",),
    options=((2.0, 4.0), (1.0, 2.0), (2.5, 2.7), (12.0, 26.0), (5.0, 30.0)),
    selections=(None, (True,), (False, True), (True, True)),
    invalid_options=((3.0, 2.0), (2.0, 2.0), (0.5, 3.0), (NAN, 4.0), (2.0, NAN)),
    impossible_states=((("multipliers", 0), 0.25), (("multipliers", 1), 0.5)),
)
