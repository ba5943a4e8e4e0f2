from rowkit import Row

ROW = Row(module="wcprice", inputs=("high", "low", "close"), simd_by_options=False)
