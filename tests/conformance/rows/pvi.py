from rowkit import Row

ROW = Row(
    module="pvi",
    inputs=("close", "volume"),
    options=((),),
    simd_by_options=False,
    assets_outputs_required=True,
)
