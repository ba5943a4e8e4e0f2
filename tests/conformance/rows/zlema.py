from rowkit import Row

# Periods 1 and 2 are left to the module's own tests: their shortest series
# (one value) gives no output, so a split run's first piece returns no array.
ROW = Row(
    module="zlema",
    inputs=("real",),
    options=((14.0,), (3.0,), (4.0,), (5.9,), (21.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
)
