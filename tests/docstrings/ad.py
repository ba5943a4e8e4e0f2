from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"

DOCS = {
    "indicator": Doc(sig=SIG, exact=None),
    "info": Doc(sig="()", exact=None),
    "min_data": Doc(sig="(options)", exact=None),
    "simd_by_assets": Doc(sig=SIG, lines=(
        "Calculate AD (Accumulation/Distribution) for multiple assets using SIMD operations",
    )),
    "AdState": Doc(exact=None),
    "AdState.batch_indicator": Doc(sig=BATCH, exact=None),
    "AdState.__getstate__": Doc(sig="($self)", exact=None),
    "AdState.__setstate__": Doc(sig="($self, state)", exact=None),
}
