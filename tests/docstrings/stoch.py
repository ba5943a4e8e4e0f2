from doctable import Doc
from lane_texts import SIG, first_wording

DOCS = {
    # The result, the three parameters and an example, in the module's words.
    "indicator": Doc(sig=SIG, lines=("Args:", "Returns:", "Example:")),
    "info": Doc(sig="()", exact="Get STOCH info"),
    "min_data": Doc(sig="(options)", exact="Get minimum data required"),
    "simd_by_assets": Doc(sig=SIG, lines=("Calculate Stochastic Oscillator for multiple assets using SIMD operations",)),
    "simd_by_options": Doc(sig=SIG, exact=None),
    **first_wording("StochState", "STOCH State wrapper for Python"),
}
DOCS["StochState.batch_indicator"] = Doc(sig="($self, inputs, optional_outputs=None)", exact="\n".join((
    "Continue calculation with new data",
    "",
    "Args:",
    "    inputs: Array of input arrays (for STOCH: [high, low, close] arrays)",
    "",
    "Returns:",
    "    List of output arrays (for STOCH: [%K, %D])",
)))
