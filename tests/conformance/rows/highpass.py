from rowkit import Row

ROW = Row(
    module="highpass",
    inputs=("real",),
    options=((10.0,), (1.0,), (2.0,), (4.9,), (48.0,)),
    invalid_options=((0.99,), (0.0,), (-3.0,), (float("nan"),)),
    # alpha1 between the values of periods 2 and 1 (about -1 and 1), never
    # -0.0 (period 4 gives +0.0), and its gain (alpha1 + 1) / 2: the ends with
    # their gains, so that only the range refuses them.
    impossible_states=((("multipliers", 0), 1.5), (("multipliers", 0), -1.5), (("multipliers", 1), 0.5))
    + tuple((("multipliers",), [a, (a + 1.0) * 0.5]) for a in (-0.0, -1.0, 1.0000000000000004)),
)
