from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"

DOCS = {
    "indicator": Doc(sig=SIG, exact=None),
    "info": Doc(sig="()", exact=None),
    "min_data": Doc(sig="(options)", exact=None),
    "simd_by_assets": Doc(sig=SIG, exact=(
        "Calculate FISHER for multiple assets using SIMD operations\n"
        "\n"
        "This function processes multiple assets simultaneously for improved performance\n"
        "using SIMD (Single Instruction, Multiple Data) operations.\n"
        "\n"
        "Parameters:\n"
        "- inputs: Vector of asset inputs for FISHER calculation\n"
        "- options: Vector of options for FISHER calculation\n"
        "- optional_outputs: Optional list of booleans for additional outputs\n"
        "\n"
        "Returns:\n"
        "- Tuple of (outputs, states) where:\n"
        "  - outputs: Vector of FISHER results for each asset\n"
        "  - states: Vector of FisherState objects for continuing calculations\n"
        "\n"
        "Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).\n"
        "For other numbers of assets, use the regular indicator function for each asset individually."
    )),
    "simd_by_options": Doc(sig=SIG, exact=None),
    "FisherState": Doc(exact=None),
    "FisherState.batch_indicator": Doc(sig=BATCH, exact=None),
    "FisherState.__getstate__": Doc(sig="($self)", exact=None),
    "FisherState.__setstate__": Doc(sig="($self, state)", exact=None),
}
