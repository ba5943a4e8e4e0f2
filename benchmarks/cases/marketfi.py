# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has
# no market facilitation index.
CASES = [("hlv", [], "MARKETFI", {})]
