from doctable import Doc
from lane_texts import SIG, bare

DOCS = bare("TrimaState")
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=(
    "Calculate Triangular Moving Average for multiple assets using SIMD operations",
    "Parameters:",
    "Returns:",
    "Input Structure:",
    "Example:",
))
