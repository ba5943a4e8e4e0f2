from doctable import Doc
from lane_texts import SIG, first_wording

DOCS = {
    # What Williams %R measures, the three parameters and the (outputs, state) result.
    "indicator": Doc(sig=SIG, lines=("Calculate WILLR (Williams %R)",)),
    "info": Doc(sig="()", exact="Get WILLR indicator information"),
    "min_data": Doc(sig="(options)", exact="Get minimum data length required for WILLR calculation"),
    # The parameters, the result, the assets' shape and the supported counts.
    "simd_by_assets": Doc(sig=SIG, lines=("Calculate Williams %R for multiple assets using SIMD operations",)),
    "simd_by_options": Doc(sig=SIG, exact=None),
    **first_wording("WillrState", "WILLR State wrapper for Python", ("Continue calculation with new data",)),
}
