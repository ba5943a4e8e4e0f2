# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has no ZLEMA.
CASES = [("c", [14.0], "ZLEMA", {"timeperiod": 14}), ("c", [200.0], "ZLEMA", {"timeperiod": 200})]
