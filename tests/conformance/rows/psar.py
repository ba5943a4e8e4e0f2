from rowkit import Row

NAN = float("nan")

# No lanes: every unit runs the single-series computation, so the multi-lane
# paths give its bits.
ROW = Row(
    module="psar",
    inputs=("high", "low"),
    options=((0.02, 0.2), (0.01, 0.1), (0.05, 0.5), (0.2, 0.21)),
    invalid_options=((0.0, 0.2), (-0.02, 0.2), (0.2, 0.2), (0.3, 0.2), (NAN, 0.2), (0.02, NAN)),
    lanes="exact",
    assets_outputs_required=True,
)
