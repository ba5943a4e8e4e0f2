from rowkit import Row

ROW = Row(
    module="roofingfilter",
    inputs=("real",),
    options=((10.0, 48.0), (48.0, 10.0), (1.0, 1.0), (3.9, 2.0), (20.0, 20.0)),
    selections=(None, (True,)),
    invalid_options=((0.5, 10.0), (10.0, 0.99), (float("nan"), 10.0), (10.0, float("nan")), (-3.0, -3.0)),
    # The super smoother's triple must be a period's (c3, then the rest); the
    # high-pass pair as the high-pass filter's own state checks it (alpha1 at
    # the ends of its range with its gain).
    impossible_states=((("multipliers", 0), [5.0, -4.0, 0.0]), (("multipliers", 0, 1), 0.5),
                       (("multipliers", 0, 1), -0.4), (("multipliers", 0, 0), 1.2), (("multipliers", 0, 2), 0.25))
    + tuple((("multipliers", 1), [a, (a + 1.0) * 0.5]) for a in (-0.0, -1.0, 1.0000000000000004)),
)
