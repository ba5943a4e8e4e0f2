from doctable import Doc
from lane_texts import SIG, first_wording

# indicator and simd_by_assets describe the computation, the parameters and the
# result in the module's words; their first lines stand for them.
DOCS = {
    "indicator": Doc(sig=SIG, lines=("Calculate STOCHRSI (Stochastic RSI)",)),
    "info": Doc(sig="()", exact="Get STOCHRSI indicator information"),
    "min_data": Doc(sig="(options)", exact="Get minimum data length required for STOCHRSI calculation"),
    "simd_by_assets": Doc(sig=SIG, lines=("Calculate the stochastic RSI for several assets at once with SIMD operations.",)),
    "simd_by_options": Doc(sig=SIG, exact=None),
    **first_wording("StochrsiState", "STOCHRSI State wrapper for Python", (
        "Continue calculation with new data",
        "Args:",
        "inputs: Array of input arrays [real]",
        "Returns:",
        "List of output arrays [stochrsi] + optional outputs [rsi]",
    )),
}
