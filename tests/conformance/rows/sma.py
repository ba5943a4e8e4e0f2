from rowkit import Row

ROW = Row(
    module="sma",
    inputs=("real",),
    options=((3.0,), (1.0,), (7.9,), (14.0,), (2.0,)),
    wording="first",
    label="SMA",
    min_data_counts=True,
)
