# (input kinds, options, TA-Lib function, TA-Lib keyword arguments)
CASES = [("c", [14.0], "TRIMA", {"timeperiod": 14}), ("c", [200.0], "TRIMA", {"timeperiod": 200})]
