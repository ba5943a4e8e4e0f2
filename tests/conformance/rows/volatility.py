from rowkit import Row

# No zero runs: a return from a zero price is not finite, and a state
# holding one does not restore (non-finite numbers save as null).
ROW = Row(
    module="volatility",
    inputs=("real",),
    options=((3.0,), (1.0,), (2.9,), (14.0,), (30.0,)),
    invalid_options=((0.99,), (0.0,), (-3.0,), (float("nan"),)),
    edges=("flat", "ties", "negative"),
    # The ring's capacity is the period.
    impossible_states=((("multiplier",), 0.25), (("multiplier",), 7.0)),
)
