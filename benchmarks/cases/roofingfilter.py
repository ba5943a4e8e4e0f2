# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]);
# TA-Lib has no roofing filter.
CASES = [("c", [10.0, 48.0], "", {}), ("c", [10.0, 48.0], "", {}, [True])]
