from doctable import Doc
from lane_texts import SIG, first_wording

DOCS = {
    # Then what TRIX shows and the parameters.
    "indicator": Doc(sig=SIG, lines=(
        "Calculate TRIX (Triple Exponential Oscillator)",
        "Tuple of (outputs, state) where outputs is [trix_line] + optional outputs",
    )),
    "info": Doc(sig="()", exact="Get TRIX indicator information"),
    "min_data": Doc(sig="(options)", exact="Get minimum data length required for TRIX calculation"),
    # Then the description, parameters, result, inputs, an example and the supported counts.
    "simd_by_assets": Doc(sig=SIG, lines=("Calculate Triple Exponential Oscillator for multiple assets using SIMD operations",)),
    "simd_by_options": Doc(sig=SIG, exact=None),
    **first_wording("TrixState", "TRIX State wrapper for Python", (
        "Continue calculation with new data",
        "Args:",
        "Returns:",
        "List of output arrays [trix] + optional outputs [tema, dema, ema]",
    )),
}
