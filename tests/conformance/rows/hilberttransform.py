from rowkit import Row

ROW = Row(
    module="hilberttransform",
    inputs=("real",),
    options=((10.0, 48.0), (48.0, 10.0), (1.0, 1.0), (3.9, 2.0), (20.0, 20.0)),
    selections=(None, (True,), (False, True), (True, True)),
    invalid_options=((0.5, 10.0), (10.0, 0.99), (float("nan"), 10.0), (10.0, float("nan")), (-3.0, -3.0)),
    # The high-pass pair as the high-pass filter's own state checks it.
    impossible_states=((("multipliers", 1, 0), -2.0), (("multipliers", 1, 1), 0.5), (("multipliers", 0), [5.0, -4.0, 0.0]),
                       (("multipliers", 0, 1), 0.5))
    + tuple((("multipliers", 1), [a, (a + 1.0) * 0.5]) for a in (-0.0, -1.0, 1.0000000000000004)),
)
