from doctable import Doc
from lane_texts import NOTE, SIG, bare

DOCS = bare("VoscState")
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=(
    "Calculate Volume Oscillator for multiple assets using SIMD operations",
    "Volume Oscillator",
    "Parameters:",
    "Returns:",
    "Input Structure:",
    "Example:",
    *NOTE,
))
