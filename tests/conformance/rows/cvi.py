from rowkit import Row

ROW = Row(
    module="cvi",
    inputs=("high", "low"),
    options=((3.0,), (1.0,), (1.5,), (3.5,), (10.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
    # (a, 1 - a) of the period the ring keeps (3 here), not another one's.
    impossible_states=((("multiplier",), [0.25, 0.75]), (("multiplier", 0), 5.0), (("multiplier", 1), 0.25)),
)
