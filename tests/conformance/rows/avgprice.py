from rowkit import Row

ROW = Row(module="avgprice", inputs=("open", "high", "low", "close"), simd_by_options=False)
