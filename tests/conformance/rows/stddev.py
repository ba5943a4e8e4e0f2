from rowkit import Row

# The multi-asset warm-up rounds each square before adding it (the
# single-series warm-up fuses them), so lanes agree to rounding only. In a
# window that holds one value the variance cancels to what the rounding
# leaves, of the order of value * sqrt(eps): 0 (the epsilon floor) on one
# path, up to 2.6e-6 on the other at the generated level of about 100
# (measured over 30 seeds), hence the absolute tolerance.
ROW = Row(
    module="stddev",
    inputs=("real",),
    options=((5.0,), (1.0,), (2.9,), (14.0,), (30.0,)),
    selections=(None, (True,), (False, True)),
    min_data_counts=True,
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    lanes=(1e-9, 2e-5),
    long_lanes=(1e-5, 2e-5),
    impossible_states=((("multiplier",), 7.0), (("multiplier",), 0.25)),
)
