# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has no HMA.
CASES = [("c", [14.0], "HMA", {"timeperiod": 14}), ("c", [200.0], "HMA", {"timeperiod": 200})]
