from rowkit import Row

ROW = Row(module="typprice", inputs=("high", "low", "close"), simd_by_options=False)
