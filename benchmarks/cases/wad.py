# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has
# no Williams' accumulation/distribution.
CASES = [("hlc", [], "WAD", {})]
