# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]);
# TA-Lib has no awesome oscillator.
CASES = [("hl", [], "", {}), ("hl", [], "", {}, [True, True, True])]
