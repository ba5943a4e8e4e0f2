from rowkit import Row

# LINREG's lane step (fused where the single-series step rounds each
# product): lanes agree with single runs to rounding, which carries on
# through the running sum_xy on the long series.
ROW = Row(
    module="tsf",
    inputs=("real",),
    options=((5.0,), (2.0,), (2.9,), (14.0,), (30.0,)),
    selections=(None, (True,), (False, True), (False, False, True), (True, True, True)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    lanes=(1e-9, 1e-9),
    # The long walk spans many orders of magnitude, and the running sums keep
    # the rounding of their largest values after it has fallen.
    long_lanes=(1e-7, 1e-7),
    # The period fixes sum_x and per.
    impossible_states=((("state", "sum_x"), 14.0), (("state", "per"), 0.025)),
)
