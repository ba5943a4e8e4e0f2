from doctable import Doc
from lane_texts import NOTE, SIG, bare

DOCS = bare("TyppriceState", functions=("indicator", "info", "min_data", "simd_by_assets"))
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=(
    "Calculate Typical Price for multiple assets using SIMD operations",
    "Typical Price",
    "Parameters:",
    "Returns:",
    "Input Structure:",
    *NOTE,
))
