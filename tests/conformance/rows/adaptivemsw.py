from rowkit import Row

# The multi-series path takes the homodyne period's arctangent from the lane
# polynomial: the period (and so dc_period and, through the phase, the sines)
# may differ from the single-series one in the last places.
ROW = Row(
    module="adaptivemsw",
    inputs=("real",),
    options=((),),
    selections=(None, (True,)),
    simd_by_options=False,
    lanes=(1e-9, 1e-9),
    long_lanes=(1e-8, 1e-8),
)
