from doctable import Doc
from lane_texts import SIG, first_wording

# indicator, simd_by_assets and batch_indicator word their content freely, in
# the sections every first-wording module's texts have.
DOCS = {
    "indicator": Doc(sig=SIG, lines=("Args:", "Returns:", "Example:")),
    "info": Doc(sig="()", exact="Get WMA info"),
    "min_data": Doc(sig="(options)", exact="Get minimum data required"),
    "simd_by_assets": Doc(sig=SIG, lines=("Parameters:", "Returns:", "Input Structure:", "Example:", "Note:")),
    "simd_by_options": Doc(sig=SIG, exact=None),
    **first_wording("WmaState", "WMA State wrapper for Python",
                    ("Continue calculation with new data", "Args:", "Returns:")),
}
