# (input kinds, options, TA-Lib function, TA-Lib keyword arguments)
CASES = [("c", [14.0], "DEMA", {"timeperiod": 14}), ("c", [200.0], "DEMA", {"timeperiod": 200})]
