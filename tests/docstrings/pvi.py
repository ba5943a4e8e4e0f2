from lane_texts import SIG_REQUIRED, bare

DOCS = bare("PviState", functions=("indicator", "info", "min_data", "simd_by_assets"), assets_sig=SIG_REQUIRED)
