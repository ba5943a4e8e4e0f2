from doctable import Doc
from lane_texts import SIG, first_wording

# After each first line: a description, the parameters and the result (and for
# simd_by_assets the inputs, an example and the supported asset counts).
DOCS = {
    "indicator": Doc(sig=SIG, lines=("Calculate ROC (Rate of Change)",)),
    "info": Doc(sig="()", exact="Get ROC indicator information"),
    "min_data": Doc(sig="(options)", exact="Get minimum data length required for ROC calculation"),
    "simd_by_assets": Doc(sig=SIG, lines=("Calculate ROC (Rate of Change) for multiple assets using SIMD operations",)),
    "simd_by_options": Doc(sig=SIG, exact=None),
    **first_wording("RocState", "ROC State wrapper for Python",
                    ("Continue calculation with new data", "Args:", "Returns:")),
}
