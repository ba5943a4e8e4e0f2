from doctable import Doc
from lane_texts import NOTE, SIG, bare

DOCS = bare("MedpriceState", functions=("indicator", "info", "min_data", "simd_by_assets"))
# After the speed paragraph, the parameters and the result in general words.
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=(
    "Calculate MEDPRICE for multiple assets using SIMD operations",
    "Parameters:",
    "Returns:",
    *NOTE,
))
