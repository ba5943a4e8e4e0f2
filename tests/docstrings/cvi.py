from doctable import Doc

SIG = "(inputs, options, optional_outputs=None)"
BATCH = "($self, inputs, optional_outputs=None)"

DOCS = {
    "indicator": Doc(sig=SIG, exact=None),
    "info": Doc(sig="()", exact=None),
    "min_data": Doc(sig="(options)", exact=None),
    "simd_by_assets": Doc(sig=SIG, lines=(
        "Calculate CVI (Chaikin Volatility Index) for multiple assets using SIMD operations",
        "This function processes multiple assets simultaneously for improved performance",
        "using SIMD (Single Instruction, Multiple Data) operations.",
        "The Chaikin Volatility Index (CVI) measures the rate of change of the",
        "trading range (high-low spread) over a specified period. It helps identify",
        "periods of increasing or decreasing volatility.",
        "Parameters:",
        "- inputs: Vector of asset inputs, where each asset contains [high, low] arrays",
        "- options: Vector containing [period] for the CVI calculation",
        "- optional_outputs: Optional list of booleans for additional outputs (none available for CVI)",
        "Returns:",
        "- Tuple of (outputs, states) where:",
        "- outputs: Vector of CVI results for each asset (each asset returns one CVI line)",
        "- states: Vector of CviState objects for continuing calculations",
        "Input Structure:",
        "The inputs parameter should be structured as:",
        "# ... more assets",
        "Example:",
        "# Data for 4 assets, 20 periods each (SIMD requires 2, 4, 8, or 16 assets)",
        "# Similar data for assets 2, 3, 4...",
        "# Prepare inputs for SIMD processing (must be exactly 2, 4, 8, or 16 assets)",
        "# CVI options: [period]",
        "# Calculate CVI for all assets using SIMD",
        "Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).",
        "For other numbers of assets, use the regular indicator function for each asset individually.",
    )),
    "simd_by_options": Doc(sig=SIG, exact=None),
    "CviState": Doc(exact=None),
    "CviState.batch_indicator": Doc(sig=BATCH, exact=None),
    "CviState.__getstate__": Doc(sig="($self)", exact=None),
    "CviState.__setstate__": Doc(sig="($self, state)", exact=None),
}
