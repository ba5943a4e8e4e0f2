from doctable import Doc
from lane_texts import SIG, bare

DOCS = bare("TrState", functions=("indicator", "info", "min_data", "simd_by_assets"))
# The multi-asset call, the true range, the empty options, the inputs, the
# result and an example, in the module's words.
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=("Calculate TR (True Range) for multiple assets",))
