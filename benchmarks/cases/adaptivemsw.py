# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]).
# TA-Lib's HT_SINE measures the phase by another definition: compare time only.
CASES = [("c", [], "", {}), ("c", [], "HT_SINE", {}, [True])]
