from rowkit import Row

# The multi-asset path sums each window's deviations left to right and floors
# them at the double epsilon, so lanes agree to rounding only.
ROW = Row(
    module="md",
    inputs=("real",),
    options=((4.0,), (5.0,), (1.0,), (14.7,), (201.0,)),
    selections=(None, (True,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    lanes=(1e-9, 1e-12),
    impossible_states=((("multiplier",), 0.2), (("multiplier",), -0.25)),
)
