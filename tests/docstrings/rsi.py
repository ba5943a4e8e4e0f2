from doctable import Doc
from lane_texts import SIG, first_wording

DOCS = {
    # Its first line begins "Relative Strength Index - returns (outputs, state) tuple" and
    # goes on in the module's words; then the native signature, Args, Returns and an Example.
    "indicator": Doc(sig=SIG, lines=("Args:", "Returns:", "Example:")),
    "info": Doc(sig="()", exact="Get RSI info"),
    "min_data": Doc(sig="(options)", exact="Get minimum data required"),
    "simd_by_assets": Doc(sig=SIG, lines=(
        "Calculate RSI (Relative Strength Index) for multiple assets using SIMD operations",
        "Parameters:",
        "Returns:",
    )),
    "simd_by_options": Doc(sig=SIG, exact=None),
    **first_wording("RsiState", "RSI State wrapper for Python",
                    ("Continue calculation with new data", "Args:", "Returns:")),
}
