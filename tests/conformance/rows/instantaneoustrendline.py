from rowkit import Row

# The multi-series path takes the homodyne period's arctangent from the lane
# polynomial instead of the C library: a few units in the last place per
# step, damped by the period's limits and smoothing.
ROW = Row(
    module="instantaneoustrendline",
    inputs=("real",),
    options=((),),
    selections=(None, (True,), (False, True), (True, True, True)),
    simd_by_options=False,
    lanes=(1e-9, 1e-9),
    long_lanes=(1e-8, 1e-8),
    # alpha is the factor of the dominant-cycle period the homodyne keeps.
    impossible_states=((("state", "alpha"), -7.0), (("state", "alpha"), 2.0)),
)
