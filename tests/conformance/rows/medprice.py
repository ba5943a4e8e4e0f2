from rowkit import Row

ROW = Row(module="medprice", inputs=("high", "low"), simd_by_options=False)
