from rowkit import Row

ROW = Row(module="marketfi", inputs=("high", "low", "volume"), options=((),), simd_by_options=False)
