# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]);
# TA-Lib has no volume oscillator.
CASES = [("v", [12.0, 26.0], "PVO", {"fastperiod": 12, "slowperiod": 26}), ("v", [50.0, 200.0], "PVO", {"fastperiod": 50, "slowperiod": 200}), ("v", [12.0, 26.0], "PVO", {"fastperiod": 12, "slowperiod": 26}, [True, True])]
