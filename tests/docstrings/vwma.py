from doctable import Doc
from lane_texts import NOTE, SIG, bare

DOCS = bare("VwmaState")
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=(
    "Calculate Volume Weighted Moving Average for multiple assets using SIMD operations",
    "Parameters:",
    "Returns:",
    "Input Structure:",
    "Example:",
    "import kelvox as ke",
    *NOTE,
))
