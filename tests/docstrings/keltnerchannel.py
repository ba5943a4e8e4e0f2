from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"

DOCS = {
    "indicator": Doc(sig=SIG, exact=None),
    "info": Doc(sig="()", exact=None),
    "min_data": Doc(sig="(options)", exact=None),
    "simd_by_assets": Doc(sig=SIG, exact=None),
    "simd_by_options": Doc(sig=SIG, exact=None),
    "KeltnerChannelState": Doc(exact="Keltner Channel State wrapper for Python"),
    "KeltnerChannelState.get_info": Doc(sig="($self)", exact=None),
    "KeltnerChannelState.batch_indicator": Doc(sig=BATCH, exact=None),
    "KeltnerChannelState.__getstate__": Doc(sig="($self)", exact=None),
    "KeltnerChannelState.__setstate__": Doc(sig="($self, state)", exact=None),
}
