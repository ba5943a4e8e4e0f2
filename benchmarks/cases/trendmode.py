# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]).
# TA-Lib's HT_TRENDMODE decides the mode by another definition: compare time only.
CASES = [("c", [0.07], "HT_TRENDMODE", {}), ("c", [0.0], "HT_TRENDMODE", {}, [True, True])]
