from rowkit import Row

# LINREG's lane step (fused where the single-series step rounds each
# product): lanes agree with single runs to rounding. FOSC divides by the
# value: on zero runs the result is an infinity whose sign is that of the
# forecast's rounding residue, which the two roundings leave on either side
# of zero, so the zero stretches are left out (tests/test_fosc.py covers
# zero inputs on each path).
ROW = Row(
    module="fosc",
    inputs=("real",),
    options=((5.0,), (2.0,), (2.9,), (14.0,), (30.0,)),
    selections=(None, (True,), (False, True, False, True), (True, True, True, True)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    edges=("flat", "ties", "negative"),
    lanes=(1e-9, 1e-9),
    # The long walk spans many orders of magnitude: the running sums keep the
    # rounding of their largest values after the walk has fallen, so the two
    # roundings' forecasts differ by far more than the late values' own
    # rounding, and FOSC divides that by the value (up to 1e-5 percent).
    long_lanes=(1e-7, 1e-4),
    # The fit's constants of the stored period (5 here).
    impossible_states=((("state", "linreg_state", "sum_x"), 14.0), (("state", "linreg_state", "per"), 0.5)),
)
