from rowkit import Row

NAN = float("nan")

# The lane paths take the logarithm from the lane logarithm (within 2e-14 of
# log), so their values may differ from indicator's in the last digits.
ROW = Row(
    module="fisher",
    inputs=("high", "low"),
    options=((10.0,), (1.0,), (2.9,), (4.0,), (5.0,), (30.0,)),
    invalid_options=((0.5,), (0.0,), (-3.0,), (NAN,)),
    lanes=(1e-12, 1e-12),
    long_lanes=(1e-12, 1e-12),
)
