from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"

DOCS = {
    "indicator": Doc(sig=SIG, exact=None),
    "info": Doc(sig="()", exact=None),
    "min_data": Doc(sig="(options)", exact=None),
    "simd_by_assets": Doc(sig=SIG, lines=(
        "Calculate AVGPRICE (Average Price) for multiple assets using SIMD operations",
        "The Average Price is the mean of the high, low, open, and close prices.",
        "Parameters:",
        "Returns:",
        "Input Structure:",
        "Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).",
        "For other numbers of assets, use the regular indicator function for each asset individually.",
    )),
    "AvgpriceState": Doc(exact=None),
    "AvgpriceState.batch_indicator": Doc(sig=BATCH, exact=None),
    "AvgpriceState.__getstate__": Doc(sig="($self)", exact=None),
    "AvgpriceState.__setstate__": Doc(sig="($self, state)", exact=None),
}
