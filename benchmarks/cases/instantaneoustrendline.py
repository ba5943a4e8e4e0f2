# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]).
# TA-Lib's HT_TRENDLINE is another definition: compare time only.
CASES = [("c", [], "HT_TRENDLINE", {}), ("c", [], "HT_TRENDLINE", {}, [True, True, True])]
