from doctable import Doc
from lane_texts import SIG, bare

DOCS = bare("UltoscState")
# Speed, parameters, result, inputs, example and note follow in the module's words.
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=("Calculate Ultimate Oscillator for multiple assets using SIMD operations",))
