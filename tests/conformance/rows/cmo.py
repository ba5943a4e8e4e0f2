from rowkit import Row

ROW = Row(
    module="cmo",
    inputs=("real",),
    options=((14.0,), (1.0,), (2.0,), (3.7,), (40.0,)),
    # A NaN period is refused on every path (it would act as period 0).
    invalid_options=((0.5,), (0.0,), (-3.0,), (float("nan"),)),
)
