from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"
PICKLE_GET = "Implement Python's pickle protocol - returns state as Python dict/primitives"
PICKLE_SET = "Implement Python's pickle protocol - restores state from Python dict/primitives"

DOCS = {
    "indicator": Doc(sig=SIG, lines=(
        "Calculate ChaikinMF (Chaikin Money Flow)",
        "The Chaikin Money Flow (CMF) is a volume-weighted average of accumulation",
        "and distribution over a specified period.",
        "Parameters:",
        "- inputs: List of numpy arrays [high, low, close, volume]",
        "- options: List containing [period]",
        "- optional_outputs: Not used (ChaikinMF has no optional outputs)",
        "Returns:",
        "- Tuple of (outputs, state) where outputs is [cmf]",
    )),
    "info": Doc(sig="()", lines=("Get ChaikinMF indicator information",)),
    "min_data": Doc(sig="(options)", lines=(
        "Get minimum data length required for ChaikinMF calculation",
    )),
    "simd_by_assets": Doc(sig=SIG, lines=(
        "Calculate ChaikinMF (Chaikin Money Flow) for multiple assets using SIMD operations",
        "This function processes multiple assets simultaneously for improved performance",
        "using SIMD (Single Instruction, Multiple Data) operations.",
        "Parameters:",
        "- inputs: Vector of asset inputs, where each asset contains [high, low, close, volume] arrays",
        "- options: Vector containing [period] for the ChaikinMF calculation",
        "- optional_outputs: Not used (ChaikinMF has no optional outputs)",
        "Returns:",
        "- Tuple of (outputs, states) where:",
        "- outputs: Vector of ChaikinMF results for each asset",
        "- states: Vector of ChaikinmfState objects for continuing calculations",
        "Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).",
    )),
    "simd_by_options": Doc(sig=SIG, exact=None),
    "ChaikinmfState": Doc(exact="ChaikinMF State wrapper for Python"),
    "ChaikinmfState.get_info": Doc(sig="($self)", lines=("Get indicator info",)),
    "ChaikinmfState.batch_indicator": Doc(sig=BATCH, lines=(
        "Continue calculation with new data",
        "Args:",
        "inputs: Array of input arrays [high, low, close, volume]",
        "Returns:",
        "List of output arrays (for ChaikinMF: [cmf])",
    )),
    "ChaikinmfState.__getstate__": Doc(sig="($self)", lines=(PICKLE_GET,)),
    "ChaikinmfState.__setstate__": Doc(sig="($self, state)", lines=(PICKLE_SET,)),
}
