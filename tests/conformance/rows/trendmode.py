from rowkit import Row

nan = float("nan")

# Over several series the homodyne's period takes its arctangent from the
# lane polynomial: in adaptive mode (alpha 0) the cycle and peak follow it to
# a few units in the last place.
ROW = Row(
    module="trendmode",
    inputs=("real",),
    options=((0.07,), (0.0,), (0.5,)),
    selections=(None, (True,), (False, True), (True, True)),
    invalid_options=((-0.1,), (1.0,), (2.0,), (nan,)),
    lanes=(1e-9, 1e-9),
    long_lanes=(1e-8, 1e-8),
    # alpha outside [0, 1), and multipliers of another alpha; the ends
    # outside the range also with the multipliers they would make, so that
    # only the range test refuses them (-0.0 passes the option test, and is
    # kept).
    impossible_states=((("alpha",), 1.0), (("alpha",), -0.1), (("alpha",), 0.08), (("multipliers", 0), 0.9),
                       (("multipliers", 2), 0.0), ((("alpha",), 1.0), (("multipliers",), [0.25, 0.0, 0.0])),
                       ((("alpha",), -5e-324), (("multipliers",), [0.0, 0.0, 0.0]))),
)
