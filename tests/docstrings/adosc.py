from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"

DOCS = {
    "indicator": Doc(sig=SIG, exact=None),
    "info": Doc(sig="()", exact=None),
    "min_data": Doc(sig="(options)", exact=None),
    "simd_by_assets": Doc(sig=SIG, lines=(
        "Calculate ADOSC (Chaikin A/D Oscillator) for multiple assets using SIMD operations",
    )),
    "simd_by_options": Doc(sig=SIG, lines=(
        "Calculate ADOSC (Chaikin A/D Oscillator) for a single asset with multiple options using SIMD",
    )),
    "AdoscState": Doc(exact=None),
    "AdoscState.batch_indicator": Doc(sig=BATCH, exact=None),
    "AdoscState.__getstate__": Doc(sig="($self)", exact=None),
    "AdoscState.__setstate__": Doc(sig="($self, state)", exact=None),
}
