# (input kinds, options, TA-Lib function, TA-Lib keyword arguments)
CASES = [("hl", [10.0], "FISHER", {"timeperiod": 10}), ("hl", [40.0], "FISHER", {"timeperiod": 40})]
