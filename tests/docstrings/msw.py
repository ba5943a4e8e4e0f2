from doctable import Doc
from lane_texts import SIG_REQUIRED, bare

DOCS = bare("MswState", assets_sig=SIG_REQUIRED)
DOCS["MswState"] = Doc(exact="")
