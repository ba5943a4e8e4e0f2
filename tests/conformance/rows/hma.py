from rowkit import Row

NAN = float("nan")

ROW = Row(
    module="hma",
    inputs=("real",),
    options=((4.0,), (2.0,), (3.0,), (9.7,), (16.0,), (30.0,)),
    # Period 1 leaves the half window empty: refused like a period below 1.
    invalid_options=((1.0,), (1.9,), (0.5,), (0.0,), (-3.0,), (NAN,)),
    # The lanes fuse the weighting of the newest difference with its addition
    # to the weighted sum, which the single-series step rounds twice.
    lanes=(1e-12, 1e-12),
    # The constants of the stored period (4 here: a ring of 2 differences),
    # each bit for bit.
    impossible_states=(
        (("multipliers", 0), 3.0),
        (("multipliers", 1), 6.0),
        (("multipliers", 2, 0), 0.5),
        (("multipliers", 2, 1), 6.0),
        (("multipliers", 2, 2), 5.0),
        (("multipliers", 3, 0), 0.25),
        (("multipliers", 3, 1), 10.0),
        (("multipliers", 3, 2), 4.0),
    ),
)
