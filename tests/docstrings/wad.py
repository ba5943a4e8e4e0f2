from doctable import Doc
from lane_texts import SIG, bare

DOCS = bare("WadState", functions=("indicator", "info", "min_data", "simd_by_assets"))
# Then the speed, the inputs, the empty options, the result, an example and the
# supported asset counts, in the module's words.
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=(
    "Calculate Williams Accumulation/Distribution for multiple assets using SIMD operations",
))
