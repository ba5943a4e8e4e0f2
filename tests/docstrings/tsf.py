from doctable import Doc
from lane_texts import NOTE, SIG, SPEED, bare

DOCS = bare("TsfState")
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=(
    "Calculate Time Series Forecast (TSF) for multiple assets using SIMD operations",
    *SPEED,
    "Time Series Forecast (TSF)",
    "Parameters:",
    "- inputs: Vector of asset inputs, where each asset contains [real] arrays",
    "- options: Vector with 1 option [period]",
    "- optional_outputs: Optional list of booleans for selecting outputs",
    "Returns:",
    "- Tuple of (outputs, states) where:",
    "- outputs: Vector of TSF results for each asset",
    "- states: Vector of TsfState objects for continuing calculations",
    "Input Structure:",
    "Example:",
    "import kelvox as ke",
    *NOTE,
))
