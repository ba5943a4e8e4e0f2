from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"

DOCS = {
    "indicator": Doc(sig=SIG, exact=None),
    "info": Doc(sig="()", exact=None),
    "min_data": Doc(sig="(options)", exact=None),
    "simd_by_assets": Doc(sig=SIG, lines=(
        "Calculate BOP (Balance of Power) for multiple assets using SIMD operations",
    )),
    "BopState": Doc(exact=None),
    "BopState.batch_indicator": Doc(sig=BATCH, exact=None),
    "BopState.__getstate__": Doc(sig="($self)", exact=None),
    "BopState.__setstate__": Doc(sig="($self, state)", exact=None),
}
