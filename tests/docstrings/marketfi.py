from doctable import Doc
from lane_texts import SIG, bare

DOCS = bare("MarketfiState", functions=("indicator", "info", "min_data", "simd_by_assets"))
# Summary, speed, the three parameters, the result and the closing note, in
# the module's words; the summary line stands for them.
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=(
    "Calculate MARKETFI (Market Facilitation Index) for multiple assets using SIMD operations",
))
