# (input kinds, options, TA-Lib function, TA-Lib keyword arguments)
CASES = [("hl", [14.0], "AROON", {"timeperiod": 14}), ("hl", [200.0], "AROON", {"timeperiod": 200})]
