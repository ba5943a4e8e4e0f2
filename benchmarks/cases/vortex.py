# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]);
# TA-Lib has no vortex indicator: no reference.
CASES = [("hlc", [14.0], "VORTEX", {"timeperiod": 14}), ("hlc", [14.0], "VORTEX", {"timeperiod": 14}, [True])]
