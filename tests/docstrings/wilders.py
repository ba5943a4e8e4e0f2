from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"

DOCS = {
    "indicator": Doc(sig=SIG, exact=None),
    "info": Doc(sig="()", exact=None),
    "min_data": Doc(sig="(options)", exact=None),
    "simd_by_assets": Doc(sig=SIG, lines=(
        "Calculate Wilders Moving Average for multiple assets using SIMD operations",
        "Wilders Moving Average",
        "Parameters:",
        "Returns:",
        "Input Structure:",
        "Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).",
        "For other numbers of assets, use the regular indicator function for each asset individually.",
    )),
    "simd_by_options": Doc(sig=SIG, exact=None),
    "WildersState": Doc(exact=None),
    "WildersState.batch_indicator": Doc(sig="($self, inputs, optional_outputs=None)", exact=None),
    "WildersState.__getstate__": Doc(sig="($self)", exact=None),
    "WildersState.__setstate__": Doc(sig="($self, state)", exact=None),
}
