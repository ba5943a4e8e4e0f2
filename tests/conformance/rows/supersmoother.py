from rowkit import Row

ROW = Row(
    module="supersmoother",
    inputs=("real",),
    options=((10.0,), (1.0,), (2.5,), (48.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    # The triple must be a period's: c3 first (no period gives -0.4), then the rest.
    impossible_states=((("multipliers",), [5.0, -4.0, 0.0]), (("multipliers", 1), 0.5), (("multipliers", 1), -0.4),
                       (("multipliers", 0), 1.2), (("multipliers", 2), 0.25)),
)
