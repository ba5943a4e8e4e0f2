from rowkit import Row

NAN = float("nan")

# The lanes floor the moves with maxNum (a NaN move counts as 0) where a
# single series keeps a NaN; on the generated bars (no NaN) both give the
# same bits.
ROW = Row(
    module="dm",
    inputs=("high", "low"),
    options=((3.0,), (1.0,), (2.9,), (14.0,), (30.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,)),
    lanes="exact",
    # m = (p - 1) / p lies in [0, 1): period 1 gives +0.0, and 1 needs a
    # period past 2^53.
    impossible_states=tuple((("multiplier",), m) for m in (-1.0, 1.5, 1.0, -0.0, -5e-324)),
)
