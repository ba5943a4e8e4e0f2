from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"

DOCS = {
    "indicator": Doc(sig=SIG, exact=None),
    "info": Doc(sig="()", exact=None),
    "min_data": Doc(sig="(options)", exact=None),
    "simd_by_assets": Doc(sig=SIG, exact=(
        "Calculate FOSC for multiple assets using SIMD operations\n"
        "\n"
        "This function processes multiple assets simultaneously for improved performance\n"
        "using SIMD (Single Instruction, Multiple Data) operations.\n"
        "\n"
        "Parameters:\n"
        "- inputs: Vector of asset inputs for FOSC calculation\n"
        "- options: Vector of options for FOSC calculation\n"
        "- optional_outputs: Optional list of booleans for additional outputs\n"
        "\n"
        "Returns:\n"
        "- Tuple of (outputs, states) where:\n"
        "  - outputs: Vector of FOSC results for each asset\n"
        "  - states: Vector of FoscState objects for continuing calculations\n"
        "\n"
        "Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).\n"
        "For other numbers of assets, use the regular indicator function for each asset individually."
    )),
    "simd_by_options": Doc(sig=SIG, exact=None),
    "FoscState": Doc(exact=None),
    "FoscState.batch_indicator": Doc(sig=BATCH, exact=None),
    "FoscState.__getstate__": Doc(sig="($self)", exact=None),
    "FoscState.__setstate__": Doc(sig="($self, state)", exact=None),
}
