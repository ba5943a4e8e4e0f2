from doctable import Doc
from lane_texts import NOTE, SIG, SPEED, first_wording

DOCS = {
    "indicator": Doc(sig=SIG, exact="\n".join((
        "Calculate TRVI (True Range Volatility Indicator)",
        "",
        "The True Range Volatility Indicator (TRVI) measures market volatility using",
        "an EMA of the True Range normalized by a smoothing period.",
        "",
        "Parameters:",
        "- inputs: List of numpy arrays [high, low, close]",
        "- options: List containing [period]",
        "- optional_outputs: Optional list of booleans for additional outputs [tr, ema]",
        "",
        "Returns:",
        "- Tuple of (outputs, state) where outputs is [trvi] + optional [tr, ema]",
    ))),
    "info": Doc(sig="()", exact="Get TRVI indicator information"),
    "min_data": Doc(sig="(options)", exact="Get minimum data length required for TRVI calculation"),
    # This text ends with the first line of the usual note only.
    "simd_by_assets": Doc(sig=SIG, exact="\n".join((
        "Calculate TRVI (True Range Volatility Indicator) for multiple assets using SIMD operations",
        "",
        *SPEED,
        "",
        "Parameters:",
        "- inputs: Vector of asset inputs, where each asset contains [high, low, close] arrays",
        "- options: Vector containing [period] for the TRVI calculation",
        "- optional_outputs: Optional list of booleans for additional outputs [tr, ema]",
        "",
        "Returns:",
        "- Tuple of (outputs, states) where:",
        "  - outputs: Vector of TRVI results for each asset ([trvi] + optional [tr, ema])",
        "  - states: Vector of TrviState objects for continuing calculations",
        "",
        NOTE[0],
    ))),
    "simd_by_options": Doc(sig=SIG, exact=None),
    **first_wording("TrviState", "TRVI State wrapper for Python"),
}
DOCS["TrviState.batch_indicator"] = Doc(sig="($self, inputs, optional_outputs=None)", exact="\n".join((
    "Continue calculation with new data",
    "",
    "Args:",
    "    inputs: Array of input arrays [high, low, close]",
    "    optional_outputs: Optional list of booleans for additional outputs [tr, ema]",
    "",
    "Returns:",
    "    List of output arrays (for TRVI: [trvi] + optional [tr, ema])",
)))
