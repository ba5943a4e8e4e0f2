# (input kinds, options, TA-Lib function, TA-Lib keyword arguments)
CASES = [("hlc", [14.0], "NATR", {"timeperiod": 14})]
