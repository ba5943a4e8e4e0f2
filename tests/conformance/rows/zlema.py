from rowkit import Row

# Periods 1 and 2 are left to the module's own tests: their shortest series
# (one value) gives no output, so a split run's first piece returns no array.
ROW = Row(
    module="zlema",
    inputs=("real",),
    options=((14.0,), (3.0,), (4.0,), (5.9,), (21.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    # Lag 6 belongs to periods 13 and 14: alpha 1/7 or 2/15.
    impossible_states=((("state", "multiplier"), 0.2), (("state", "multiplier"), 1.0), (("state", "per"), 0.85)),
)
