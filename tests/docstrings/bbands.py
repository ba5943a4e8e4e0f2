from doctable import Doc
from lane_texts import SIG, first_wording

DOCS = {
    # The call returning (outputs, state), its three arguments, the three bands
    # and an example with the options [20.0, 2.0].
    "indicator": Doc(sig=SIG, lines=("Args:", "Returns:", "Example:")),
    "info": Doc(sig="()", exact="Get BBANDS info"),
    "min_data": Doc(sig="(options)", exact="Get minimum data required"),
    "simd_by_assets": Doc(sig=SIG),
    "simd_by_options": Doc(sig=SIG, exact=None),
    **first_wording("BbandsState", "Bollinger Bands State wrapper for Python",
                    ("Continue calculation with new data",)),
}
