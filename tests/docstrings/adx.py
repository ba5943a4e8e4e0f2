from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"
PICKLE_GET = "Implement Python's pickle protocol - returns state as Python dict/primitives"
PICKLE_SET = "Implement Python's pickle protocol - restores state from Python dict/primitives"

DOCS = {
    "indicator": Doc(sig=SIG, lines=(
        "Calculate ADX (Average Directional Index)",
        "inputs: List of numpy arrays [high, low, close]",
        "options: List containing [period]",
        "optional_outputs: Optional list of booleans for additional outputs [dx, atr, tr]",
        "Tuple of (outputs, state) where outputs is [adx_line] + optional outputs",
    )),
    "info": Doc(sig="()", exact="Get ADX indicator information"),
    "min_data": Doc(sig="(options)", exact="Get minimum data length required for ADX calculation"),
    "simd_by_assets": Doc(sig=SIG),  # free wording
    "simd_by_options": Doc(sig=SIG, exact=None),
    "AdxState": Doc(exact="ADX State wrapper for Python"),
    "AdxState.get_info": Doc(sig="($self)", exact="Get indicator info"),
    "AdxState.batch_indicator": Doc(sig=BATCH, lines=(
        "Continue calculation with new data",
        "inputs: Array of input arrays [high, low, close]",
        "List of output arrays [adx] + optional outputs [dx, atr, tr]",
    )),
    "AdxState.__getstate__": Doc(sig="($self)", exact=PICKLE_GET),
    "AdxState.__setstate__": Doc(sig="($self, state)", exact=PICKLE_SET),
}
