# (input kinds, options, TA-Lib function, TA-Lib keyword arguments)
CASES = [("hlc", [14.0], "ATR", {"timeperiod": 14}), ("hlc", [200.0], "ATR", {"timeperiod": 200})]
