from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"
PICKLE_GET = "Implement Python's pickle protocol - returns state as Python dict/primitives"
PICKLE_SET = "Implement Python's pickle protocol - restores state from Python dict/primitives"

DOCS = {
    "indicator": Doc(sig=SIG, lines=(
        "Args:",
        "Returns:",
        "Example:",
    )),
    "info": Doc(sig="()", exact="Get EMA info"),
    "min_data": Doc(sig="(options)", exact="Get minimum data required"),
    "simd_by_assets": Doc(sig=SIG, lines=(
        "Calculate EMA (Exponential Moving Average) for multiple assets using SIMD operations",
    )),
    "simd_by_options": Doc(sig=SIG, exact=None),
    "EmaState": Doc(exact="EMA State wrapper for Python"),
    "EmaState.get_info": Doc(sig="($self)", exact="Get indicator info"),
    "EmaState.batch_indicator": Doc(sig=BATCH, lines=(
        "Continue calculation with new data",
        "Args:",
        "Returns:",
    )),
    "EmaState.__getstate__": Doc(sig="($self)", exact=PICKLE_GET),
    "EmaState.__setstate__": Doc(sig="($self, state)", exact=PICKLE_SET),
}
