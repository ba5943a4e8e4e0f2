from doctable import Doc
from lane_texts import NOTE, SIG, SPEED, bare

DOCS = bare("VhfState")
DOCS["VhfState"] = Doc(exact="")
# The inputs' structure and the example are fenced blocks in the module's words.
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=(
    "Calculate Vertical Horizontal Filter for multiple assets using SIMD operations",
    *SPEED,
    "Vertical Horizontal Filter",
    "Parameters:",
    "- inputs: Vector of asset inputs, where each asset contains [real] arrays",
    "- options: Vector with 1 option [period]",
    "- optional_outputs: Optional list of booleans for selecting outputs",
    "Returns:",
    "- Tuple of (outputs, states) where:",
    "- outputs: Vector of VHF results for each asset",
    "- states: Vector of VhfState objects for continuing calculations",
    "Input Structure:",
    "The inputs parameter should be structured as:",
    "Example:",
    *NOTE,
))
