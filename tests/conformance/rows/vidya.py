from rowkit import Row

NAN = float("nan")

ROW = Row(
    module="vidya",
    inputs=("real",),
    options=((3.0, 10.0, 0.2), (1.0, 2.0, 0.5), (2.5, 2.9, 0.5), (5.0, 30.0, 0.9), (14.0, 15.9, 0.1)),
    selections=(None, (True, True, True, True), (False, True), (True, False, False, True)),
    # NaN options are refused on every path, and so are options whose long
    # period truncates below 2 (the seed reads the two values before it).
    invalid_options=((2.0, 2.0, 0.5), (0.0, 3.0, 0.5), (2.0, 3.0, 0.0), (2.0, 3.0, 1.0), (NAN, 3.0, 0.5),
                     (2.0, NAN, 0.5), (2.0, 3.0, NAN), (1.2, 1.8, 0.5), (1.0, 1.5, 0.5)),
    lanes="exact",
    # The periods' multipliers, and alpha in (0, 1).
    impossible_states=((("multipliers", 0), 0.5), (("multipliers", 1), 0.2), (("alpha",), 0.0), (("alpha",), -0.0),
                       (("alpha",), 1.0)),
)
