from rowkit import Row

# Periods on both sides of every search-width threshold (4/5, 13/14, 24/25, 29/30).
ROW = Row(
    module="vhf",
    inputs=("real",),
    options=((1.0,), (4.0,), (5.0,), (13.0,), (14.7,), (25.0,), (30.0,), (120.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    lanes="exact",
)
