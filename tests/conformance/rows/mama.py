from rowkit import Row

nan = float("nan")

# The lane paths take the homodyne period's and the phase's arctangents from
# the lane polynomial instead of the C library: a few units in the last place
# per step.
ROW = Row(
    module="mama",
    inputs=("real",),
    options=((0.5, 0.05), (0.3, 0.1), (1.0, 0.01)),
    selections=(None, (True,), (False, True), (True, True)),
    invalid_options=((0.05, 0.5), (0.5, 0.5), (1.5, 0.05), (0.5, 0.0), (0.0, -0.1), (nan, 0.05), (0.5, nan)),
    lanes=(1e-9, 1e-9),
    long_lanes=(1e-8, 1e-8),
    # Limits the options refuse (equal ones included) and a last alpha outside
    # them (just outside too).
    impossible_states=((("fast_limit",), 1.5), (("fast_limit",), 1.0000000000000002), (("fast_limit",), 0.0),
                       (("fast_limit",), -0.0), (("slow_limit",), 0.5), (("slow_limit",), 0.0), (("slow_limit",), -0.0),
                       (("state", "alpha"), 0.6), (("state", "alpha"), 0.01), (("state", "alpha"), 0.5000000000000001),
                       (("state", "alpha"), 0.049999999999999996)),
)
