from rowkit import Row

ROW = Row(module="bop", inputs=("open", "high", "low", "close"), simd_by_options=False)
