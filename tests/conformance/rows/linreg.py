from rowkit import Row

# The lane step fuses the slope's and the intercept's numerators, the sum_xy
# update and the line (the single-series step rounds each product), so lanes
# agree to rounding only; the difference carries on through the running
# sum_xy, hence the wider tolerance on the long series. Lanes of every width
# and both lane paths agree bit for bit (tests/test_linreg.py).
ROW = Row(
    module="linreg",
    inputs=("real",),
    options=((5.0,), (2.0,), (2.9,), (14.0,), (30.0,)),
    selections=(None, (True,), (False, True), (True, True, True)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    lanes=(1e-9, 1e-9),
    # The long walk spans many orders of magnitude, and the running sums keep
    # the rounding of their largest values after it has fallen.
    long_lanes=(1e-7, 1e-7),
    # The period fixes sum_x and per.
    impossible_states=((("state", "sum_x"), 14.0), (("state", "per"), 0.025)),
)
