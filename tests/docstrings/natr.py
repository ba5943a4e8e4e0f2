from lane_texts import SIG_REQUIRED, bare

DOCS = bare("NatrState", assets_sig=SIG_REQUIRED)
