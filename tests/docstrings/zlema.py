from doctable import Doc
from lane_texts import SIG, bare

DOCS = bare("ZlemaState")
# Then the parameters, the result, the inputs, an example and the supported counts.
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=(
    "Calculate Zero-Lag Exponential Moving Average for multiple assets using SIMD operations",
))
