from doctable import Doc
from lane_texts import SIG, SIG_REQUIRED, first_wording

DOCS = {
    "indicator": Doc(sig=SIG, exact="\n".join((
        "Calculate PPO (Percentage Price Oscillator)",
        "",
        "The Percentage Price Oscillator (PPO) is similar to MACD but measures the",
        "percentage difference between two exponential moving averages.",
        "",
        "Parameters:",
        "- inputs: List of numpy arrays [real]",
        "- options: List containing [short_period, long_period]",
        "- optional_outputs: Optional list of booleans for additional outputs [short_ema, long_ema]",
        "",
        "Returns:",
        "- Tuple of (outputs, state) where outputs is [ppo_line] + optional outputs",
    ))),
    "info": Doc(sig="()", exact="Get PPO indicator information"),
    "min_data": Doc(sig="(options)", exact="Get minimum data length required for PPO calculation"),
    "simd_by_assets": Doc(sig=SIG_REQUIRED, exact=None),
    "simd_by_options": Doc(sig=SIG, exact=None),
    **first_wording("PpoState", "PPO State wrapper for Python"),
}
DOCS["PpoState.batch_indicator"] = Doc(sig="($self, inputs, optional_outputs=None)", exact="\n".join((
    "Continue calculation with new data",
    "",
    "Args:",
    "    inputs: Array of input arrays [real]",
    "",
    "Returns:",
    "    List of output arrays [ppo] + optional outputs [short_ema, long_ema]",
)))
