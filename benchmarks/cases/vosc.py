# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]);
# TA-Lib has no volume oscillator.
CASES = [("v", [12.0, 26.0], "", {}), ("v", [50.0, 200.0], "", {}), ("v", [12.0, 26.0], "", {}, [True, True])]
