from rowkit import Row

ROW = Row(
    module="nvi",
    inputs=("close", "volume"),
    options=((),),
    simd_by_options=False,
    assets_outputs_required=True,
)
