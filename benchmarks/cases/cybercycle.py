# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]);
# TA-Lib has no cyber cycle.
CASES = [("c", [0.07], "", {}), ("c", [0.07], "", {}, [True])]
