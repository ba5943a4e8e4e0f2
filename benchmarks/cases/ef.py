# (input kinds, options, TA-Lib function, TA-Lib keyword arguments)
CASES = [("c", [10.0], "ER", {"timeperiod": 10}), ("c", [100.0], "ER", {"timeperiod": 100})]
