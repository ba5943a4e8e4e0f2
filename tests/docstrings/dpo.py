from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"

DOCS = {
    "indicator": Doc(sig=SIG, exact=None),
    "info": Doc(sig="()", exact=None),
    "min_data": Doc(sig="(options)", exact=None),
    "simd_by_assets": Doc(sig=SIG, lines=(
        "Calculate DPO (Detrended Price Oscillator) for multiple assets using SIMD operations",
    )),
    "simd_by_options": Doc(sig=SIG, exact=None),
    "DpoState": Doc(exact=None),
    "DpoState.batch_indicator": Doc(sig=BATCH, exact=None),
    "DpoState.__getstate__": Doc(sig="($self)", exact=None),
    "DpoState.__setstate__": Doc(sig="($self, state)", exact=None),
}
