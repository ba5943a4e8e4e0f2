# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has no VWMA.
CASES = [("cv", [14.0], "", {}), ("cv", [200.0], "", {})]
