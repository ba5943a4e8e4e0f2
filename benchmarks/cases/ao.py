# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]);
# TA-Lib has no awesome oscillator.
CASES = [("hl", [], "AO", {"fastperiod": 5, "slowperiod": 34}), ("hl", [], "AO", {"fastperiod": 5, "slowperiod": 34}, [True, True, True])]
