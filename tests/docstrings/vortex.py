from doctable import Doc
from lane_texts import NOTE, SIG, SPEED, first_wording

DOCS = {
    "indicator": Doc(sig=SIG, exact="\n".join((
        "Calculate Vortex Indicator",
        "",
        "The Vortex Indicator consists of two oscillators that capture positive and",
        "negative trend movement. It uses true range and directional movement to",
        "identify trend direction and strength.",
        "",
        "Parameters:",
        "- inputs: List of numpy arrays [high, low, close]",
        "- options: List containing [period]",
        "- optional_outputs: Optional list of booleans for additional outputs [tr]",
        "",
        "Returns:",
        "- Tuple of (outputs, state) where outputs is [vi_up, vi_down] + optional [tr]",
    ))),
    "info": Doc(sig="()", exact="Get Vortex indicator information"),
    "min_data": Doc(sig="(options)", exact="Get minimum data length required for Vortex calculation"),
    # This text ends with the first line of the usual note only.
    "simd_by_assets": Doc(sig=SIG, exact="\n".join((
        "Calculate Vortex Indicator for multiple assets using SIMD operations",
        "",
        *SPEED,
        "",
        "Parameters:",
        "- inputs: Vector of asset inputs, where each asset contains [high, low, close] arrays",
        "- options: Vector containing [period] for the Vortex calculation",
        "- optional_outputs: Optional list of booleans for additional outputs [tr]",
        "",
        "Returns:",
        "- Tuple of (outputs, states) where:",
        "  - outputs: Vector of Vortex results for each asset ([vi_up, vi_down] + optional [tr])",
        "  - states: Vector of VortexState objects for continuing calculations",
        "",
        NOTE[0],
    ))),
    "simd_by_options": Doc(sig=SIG, exact=None),
    **first_wording("VortexState", "Vortex State wrapper for Python"),
}
DOCS["VortexState.batch_indicator"] = Doc(sig="($self, inputs, optional_outputs=None)", exact="\n".join((
    "Continue calculation with new data",
    "",
    "Args:",
    "    inputs: Array of input arrays [high, low, close]",
    "    optional_outputs: Optional list of booleans for additional outputs [tr]",
    "",
    "Returns:",
    "    List of output arrays (for Vortex: [vi_up, vi_down] + optional [tr])",
)))
