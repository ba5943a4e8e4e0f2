from lane_texts import bare

DOCS = bare("VwapState", functions=("indicator", "info", "min_data", "simd_by_assets"))
