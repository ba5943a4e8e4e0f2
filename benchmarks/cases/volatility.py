# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has
# no annualised volatility of log returns (its STDDEV over prices skips the
# logarithm per value): no reference.
CASES = [("c", [14.0], "", {}), ("c", [200.0], "", {})]
