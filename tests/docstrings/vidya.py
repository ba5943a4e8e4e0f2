from doctable import Doc
from lane_texts import SIG, bare

DOCS = bare("VidyaState")
# The multi-asset call, the shared options, the selection, the result and the
# lane counts, in free wording; its first line stands for it.
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=(
    "Calculate VIDYA (Variable Index Dynamic Average) for multiple assets using SIMD operations",
))
