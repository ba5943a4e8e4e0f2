# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]);
# TA-Lib has no DPO.
CASES = [("c", [20.0], "", {}), ("c", [200.0], "", {}), ("c", [20.0], "", {}, [True])]
