from rowkit import Row

NAN = float("nan")

# Exact lanes on the generated bars (low <= high, no NaN), as for adx.py. A
# period below 2 leaves the ring of past ADX values without a slot and is
# refused on every path.
ROW = Row(
    module="adxr",
    inputs=("high", "low", "close"),
    options=((2.0,), (3.0,), (2.9,), (14.0,), (30.0,)),
    selections=(None, (True,), (False, True, False, True), (True, True, True, True)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,), (1.0,), (1.9,)),
    lanes="exact",
    # Wilder's pair of the period the ring keeps (2 here), not another one's.
    impossible_states=(
        (("multipliers",), [0.75, 0.25]),
        (("multipliers", 0), 1.5),
        (("multipliers", 1), 0.25),
    ),
)
