from doctable import Doc
from lane_texts import SIG, bare

DOCS = bare("RocrState")
# Then the ratio in words, the parameters, the result, the inputs and an example.
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=(
    "Calculate ROCR (Rate of Change Ratio) for multiple assets using SIMD operations",
))
