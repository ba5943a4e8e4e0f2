from doctable import Doc
from lane_texts import bare

DOCS = bare("ObvState", functions=("indicator", "info", "min_data", "simd_by_assets"))
DOCS["ObvState"] = Doc(exact="")
