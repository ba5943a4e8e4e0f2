from doctable import Doc
from lane_texts import SIG, bare

DOCS = bare("WcpriceState", functions=("indicator", "info", "min_data", "simd_by_assets"))
DOCS["WcpriceState"] = Doc(exact="")
# The rest (speed, parameters, result, inputs, example, note) in the module's words.
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=("Calculate Weighted Close Price for multiple assets using SIMD operations",))
