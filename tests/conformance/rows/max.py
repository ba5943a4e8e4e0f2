from rowkit import Row

# Periods on both sides of every search-width threshold (4/5, 14/15, 29/30).
#
# No -0.0 in the data: the routes (whole run, continued run, lanes) search
# windows at different widths, and of +0.0 and -0.0, equal values, each
# search may keep the other one; they agree on every value with equal bits.
ROW = Row(
    module="max",
    inputs=("real",),
    options=((1.0,), (3.9,), (5.0,), (14.0,), (15.0,), (30.0,), (200.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    lanes="exact",
    edges=("flat", "zero", "ties", "negative"),
)
