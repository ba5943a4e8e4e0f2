from rowkit import Row

# The multi-asset warm-up rounds each square before adding it (the
# single-series warm-up fuses them), so lanes agree to rounding only.
ROW = Row(
    module="stddev",
    inputs=("real",),
    options=((5.0,), (1.0,), (2.9,), (14.0,), (30.0,)),
    selections=(None, (True,), (False, True)),
    min_data_counts=True,
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    lanes=(1e-9, 1e-9),
)
