# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]);
# TA-Lib has no Elder-ray.
CASES = [("hlc", [13.0], "ERI", {"timeperiod": 13}), ("hlc", [200.0], "ERI", {"timeperiod": 200}), ("hlc", [13.0], "ERI", {"timeperiod": 13}, [True])]
