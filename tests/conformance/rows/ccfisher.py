from rowkit import Row

nan = float("nan")

# The lanes' Fisher value fuses the 0.35 product into the smoothing and takes
# the lane logarithm (within about 1.2e-14 of log), and over several series
# the homodyne's period takes its arctangent from the lane polynomial: in
# adaptive mode (alpha 0) the outputs follow these to a few units in the
# last place.
ROW = Row(
    module="ccfisher",
    inputs=("real",),
    options=((0.07,), (0.0,), (0.5,)),
    selections=(None, (True,), (False, True, True), (True, True, True)),
    invalid_options=((-0.1,), (1.0,), (2.0,), (nan,)),
    lanes=(1e-9, 1e-9),
    long_lanes=(1e-8, 1e-8),
    # alpha in [0, 1) and the multipliers it makes; the ends outside the range
    # also with the multipliers they would make, so that only the range test
    # refuses them (-0.0 passes the option test, and is kept).
    impossible_states=(
        (("alpha",), 1.0),
        (("alpha",), -0.5),
        ((("alpha",), 1.0), (("multipliers",), [0.25, 0.0, 0.0])),
        ((("alpha",), -5e-324), (("multipliers",), [0.0, 0.0, 0.0])),
        (("multipliers", 0), 0.5),
        (("multipliers", 1), 0.5),
        (("multipliers", 2), 0.5),
    ),
)
