# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has no VWMA.
CASES = [("cv", [14.0], "VWMA", {"timeperiod": 14}), ("cv", [200.0], "VWMA", {"timeperiod": 200})]
