from lane_texts import bare

DOCS = bare("SupersmootherState")
