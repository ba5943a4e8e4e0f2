from rowkit import Row

nan = float("nan")

ROW = Row(
    module="cybercycle",
    inputs=("real",),
    options=((0.07,), (0.2,), (0.5,), (0.99,)),
    selections=(None, (True,)),
    invalid_options=((0.0,), (-0.0,), (1.0,), (-0.5,), (2.0,), (nan,)),
)
