# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has no envelope.
CASES = [("c", [14.0, 2.5], "", {}), ("c", [200.0, 2.5], "", {})]
