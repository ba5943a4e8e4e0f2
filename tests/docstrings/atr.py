from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"
PICKLE_GET = "Implement Python's pickle protocol - returns state as Python dict/primitives"
PICKLE_SET = "Implement Python's pickle protocol - restores state from Python dict/primitives"

DOCS = {
    "indicator": Doc(sig=SIG),
    "info": Doc(sig="()", exact="Get ATR info"),
    "min_data": Doc(sig="(options)", exact="Get minimum data required"),
    "simd_by_assets": Doc(sig=SIG),  # free wording
    "simd_by_options": Doc(sig=SIG, exact=None),
    "AtrState": Doc(exact="ATR State wrapper for Python"),
    "AtrState.get_info": Doc(sig="($self)", exact="Get indicator info"),
    "AtrState.batch_indicator": Doc(sig=BATCH, lines=(
        "Continue calculation with new data",
        "Args:",
        "Returns:",
    )),
    "AtrState.__getstate__": Doc(sig="($self)", exact=PICKLE_GET),
    "AtrState.__setstate__": Doc(sig="($self, state)", exact=PICKLE_SET),
}
