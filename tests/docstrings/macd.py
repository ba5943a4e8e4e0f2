from doctable import Doc
from lane_texts import NOTE, SIG, SPEED, first_wording

DOCS = {
    # A summary naming the indicator, the arguments, the result and an example,
    # in the sections every first-wording indicator text has.
    "indicator": Doc(sig=SIG, lines=("Args:", "Returns:", "Example:")),
    "info": Doc(sig="()", exact="Get MACD info"),
    "min_data": Doc(sig="(options)", exact="Get minimum data required"),
    "simd_by_assets": Doc(sig=SIG, lines=(
        "Calculate MACD for multiple assets using SIMD operations",
        *SPEED,
        "Parameters:",
        "Returns:",
        *NOTE,
    )),
    "simd_by_options": Doc(sig=SIG, exact=None),
    **first_wording("MacdState", "MACD State wrapper for Python", (
        "Continue calculation with new data",
        "Args:",
        "inputs: Array of input arrays (for MACD: just one array of real values)",
        "Returns:",
        "List of output arrays (for MACD: macd_line, signal_line, histogram)",
    )),
}
