from doctable import Doc
from lane_texts import NOTE, SIG, SPEED, bare

DOCS = bare("StddevState")
DOCS["StddevState"] = Doc(exact="")
DOCS["simd_by_assets"] = Doc(sig=SIG, lines=(
    "Calculate STDDEV (Standard Deviation) for multiple assets using SIMD operations",
    *SPEED,
    "Standard Deviation measures the degree of variation from the average (mean)",
    "over a specified period. It quantifies the amount of dispersion in a dataset,",
    "with higher values indicating greater volatility.",
    "Parameters:",
    "- inputs: Vector of asset inputs, where each asset contains [close] arrays",
    "- options: Vector containing [period] for standard deviation calculation",
    "Returns:",
    "- Tuple of (outputs, states) where:",
    "- states: Vector of StddevState objects for continuing calculations",
    "Input Structure:",
    "Example:",
    *NOTE,
))
