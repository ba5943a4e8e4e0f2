# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]);
# TA-Lib has no ease of movement.
CASES = [("hlv", [], "EMV", {}), ("hlv", [], "EMV", {}, [True])]
