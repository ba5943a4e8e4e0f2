from doctable import Doc
from lane_texts import SIG, first_wording

DOCS = {
    # Summary naming the indicator, then the native signature, "Args:", "Returns:" and "Example:".
    "indicator": Doc(sig=SIG, lines=("Args:", "Returns:", "Example:")),
    "info": Doc(sig="()", exact="Get SMA info"),
    "min_data": Doc(sig="(options)", exact="Get minimum data required"),
    "simd_by_assets": Doc(sig=SIG, lines=(
        "Calculate SMA (Simple Moving Average) for multiple assets using SIMD operations",
        "Parameters:",
        "Returns:",
        "Input Structure:",
        "Example:",
        "Note:",
    )),
    "simd_by_options": Doc(sig=SIG, exact=None),
    **first_wording("SmaState", "SMA State wrapper for Python",
                    ("Continue calculation with new data", "Args:", "Returns:")),
}
