from doctable import Doc
from lane_texts import SIG, first_wording

DOCS = {
    # The indicator, its arguments, the result and an example of period 3.
    "indicator": Doc(sig=SIG, lines=("Args:", "Returns:", "Example:")),
    "info": Doc(sig="()", exact="Get TEMA info"),
    "min_data": Doc(sig="(options)", exact="Get minimum data required"),
    # Lanes, inputs, the option, the result, an example and the supported counts,
    # in the module's words; its first line stands for them.
    "simd_by_assets": Doc(sig=SIG, lines=(
        "Calculate TEMA (Triple Exponential Moving Average) for multiple assets using SIMD operations",
    )),
    "simd_by_options": Doc(sig=SIG, exact=None),
    **first_wording("TemaState", "TEMA State wrapper for Python",
                    ("Continue calculation with new data", "Args:", "Returns:")),
}
