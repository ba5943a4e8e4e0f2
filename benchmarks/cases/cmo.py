# (input kinds, options, TA-Lib function, TA-Lib keyword arguments)
CASES = [("c", [14.0], "CMOU", {"timeperiod": 14}), ("c", [100.0], "CMOU", {"timeperiod": 100})]
