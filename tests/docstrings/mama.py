from doctable import Doc
from lane_texts import bare

DOCS = bare("MamaState")
DOCS["MamaState"] = Doc(exact="")
