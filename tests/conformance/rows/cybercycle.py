from rowkit import Row

nan = float("nan")

ROW = Row(
    module="cybercycle",
    inputs=("real",),
    options=((0.07,), (0.2,), (0.5,), (0.99,)),
    selections=(None, (True,)),
    invalid_options=((0.0,), (-0.0,), (1.0,), (-0.5,), (2.0,), (nan,)),
    # The triple of some alpha in (0, 1): each out of reach, or another
    # alpha's beside this one's.
    impossible_states=(
        (("multipliers", 0), 0.9),
        (("multipliers", 1), 5.0),
        (("multipliers", 1), 1.0),
        (("multipliers", 2), 0.5),
        (("multipliers",), [0.25, 0.0, 0.0]),
    ),
)
