from doctable import Doc
from lane_texts import SIG, assets_text, bare

# The class docstring is empty.
DOCS = bare("MdState")
DOCS["MdState"] = Doc(exact="")
DOCS["simd_by_assets"] = Doc(sig=SIG, exact=assets_text("MD", "MdState"))
