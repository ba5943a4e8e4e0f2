from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"
PICKLE_GET = "Implement Python's pickle protocol - returns state as Python dict/primitives"
PICKLE_SET = "Implement Python's pickle protocol - restores state from Python dict/primitives"

DOCS = {
    "indicator": Doc(sig=SIG, lines=("Calculate DEMA (Double Exponential Moving Average)",)),
    "info": Doc(sig="()", exact="Get DEMA indicator information"),
    "min_data": Doc(sig="(options)", exact="Get minimum data length required for DEMA calculation"),
    "simd_by_assets": Doc(sig=SIG, lines=(
        "Calculate DEMA (Double Exponential Moving Average) for multiple assets using SIMD operations",
    )),
    "simd_by_options": Doc(sig=SIG, exact=None),
    "DemaState": Doc(exact="DEMA State wrapper for Python"),
    "DemaState.get_info": Doc(sig="($self)", exact="Get indicator info"),
    "DemaState.batch_indicator": Doc(sig=BATCH, lines=("Continue calculation with new data",)),
    "DemaState.__getstate__": Doc(sig="($self)", exact=PICKLE_GET),
    "DemaState.__setstate__": Doc(sig="($self, state)", exact=PICKLE_SET),
}
