from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"
PICKLE_GET = "Implement Python's pickle protocol - returns state as Python dict/primitives"
PICKLE_SET = "Implement Python's pickle protocol - restores state from Python dict/primitives"

DOCS = {
    "indicator": Doc(sig=SIG, exact=(
        "Calculate AROON (Aroon Trend Indicator)\n"
        "\n"
        "The Aroon indicator is used to identify trend changes and the strength of a trend.\n"
        "It consists of Aroon Up and Aroon Down lines that oscillate between 0 and 100.\n"
        "\n"
        "Parameters:\n"
        "- inputs: List of numpy arrays [high, low]\n"
        "- options: List containing [period]\n"
        "- optional_outputs: Optional list of booleans for additional outputs (none available)\n"
        "\n"
        "Returns:\n"
        "- Tuple of (outputs, state) where outputs is [aroon_down, aroon_up]"
    )),
    "info": Doc(sig="()", exact="Get AROON indicator information"),
    "min_data": Doc(sig="(options)", exact="Get minimum data length required for AROON calculation"),
    "simd_by_assets": Doc(sig=SIG),  # free wording
    "simd_by_options": Doc(sig=SIG, exact=None),
    "AroonState": Doc(exact="AROON State wrapper for Python"),
    "AroonState.get_info": Doc(sig="($self)", exact="Get indicator info"),
    "AroonState.batch_indicator": Doc(sig=BATCH, lines=(
        "Continue calculation with new data",
        "Args:",
        "inputs: Array of input arrays [high, low]",
        "Returns:",
        "List of output arrays [aroon_down, aroon_up]",
    )),
    "AroonState.__getstate__": Doc(sig="($self)", exact=PICKLE_GET),
    "AroonState.__setstate__": Doc(sig="($self, state)", exact=PICKLE_SET),
}
