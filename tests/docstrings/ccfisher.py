from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"

DOCS = {
    "indicator": Doc(sig=SIG, exact=None),
    "info": Doc(sig="()", exact=None),
    "min_data": Doc(sig="(options)", exact=None),
    "simd_by_assets": Doc(sig=SIG, exact=None),
    "simd_by_options": Doc(sig=SIG, exact=None),
    "CcfisherState": Doc(exact=None),
    "CcfisherState.batch_indicator": Doc(sig=BATCH, exact=None),
    "CcfisherState.__getstate__": Doc(sig="($self)", exact=None),
    "CcfisherState.__setstate__": Doc(sig="($self, state)", exact=None),
}
