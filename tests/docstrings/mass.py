from doctable import Doc
from lane_texts import SIG, assets_text, bare

DOCS = bare("MassState")
DOCS["simd_by_assets"] = Doc(sig=SIG, exact=assets_text("MASS", "MassState"))
