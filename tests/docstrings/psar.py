from doctable import Doc
from lane_texts import SIG_REQUIRED, bare

DOCS = bare("PsarState", assets_sig=SIG_REQUIRED)
DOCS["PsarState"] = Doc(exact="")
