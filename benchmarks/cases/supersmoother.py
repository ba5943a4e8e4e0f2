# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has no super smoother.
CASES = [("c", [14.0], "", {}), ("c", [200.0], "", {})]
