from lane_texts import bare

DOCS = bare("PivotpointState", functions=("indicator", "info", "min_data"))
