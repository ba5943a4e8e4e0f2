from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"
PICKLE_GET = "Implement Python's pickle protocol - returns state as Python dict/primitives"
PICKLE_SET = "Implement Python's pickle protocol - restores state from Python dict/primitives"

DOCS = {
    "indicator": Doc(sig=SIG, exact=(
        "Calculate CCI (Commodity Channel Index)\n"
        "\n"
        "The Commodity Channel Index (CCI) is a momentum indicator that measures the\n"
        "variation of a security's price from its statistical mean.\n"
        "\n"
        "Parameters:\n"
        "- inputs: List of numpy arrays [high, low, close]\n"
        "- options: List containing [period]\n"
        "- optional_outputs: Optional list of booleans for additional outputs [sma, md, typprice]\n"
        "\n"
        "Returns:\n"
        "- Tuple of (outputs, state) where outputs is [cci_line] + optional outputs"
    )),
    "info": Doc(sig="()", exact="Get CCI indicator information"),
    "min_data": Doc(sig="(options)", exact="Get minimum data length required for CCI calculation"),
    "simd_by_assets": Doc(sig=SIG, lines=(
        "Calculate CCI (Commodity Channel Index) for multiple assets using SIMD operations",
    )),
    "simd_by_options": Doc(sig=SIG, exact=None),
    "CciState": Doc(exact="CCI State wrapper for Python"),
    "CciState.get_info": Doc(sig="($self)", exact="Get indicator info"),
    "CciState.batch_indicator": Doc(sig=BATCH, exact=(
        "Continue calculation with new data\n"
        "\n"
        "Args:\n"
        "    inputs: Array of input arrays [high, low, close]\n"
        "\n"
        "Returns:\n"
        "    List of output arrays [cci] + optional outputs [sma, md, typprice]"
    )),
    "CciState.__getstate__": Doc(sig="($self)", exact=PICKLE_GET),
    "CciState.__setstate__": Doc(sig="($self, state)", exact=PICKLE_SET),
}
