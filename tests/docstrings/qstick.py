from doctable import Doc
from lane_texts import SIG, bare

DOCS = bare("QstickState")
# Then the speed, what QSTICK measures, the parameters, the result, the inputs,
# an example and the supported asset counts, in the module's words.
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=("Calculate QSTICK (Qstick) for multiple assets using SIMD operations",))
