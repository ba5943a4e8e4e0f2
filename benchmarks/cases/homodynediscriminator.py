# (input kinds, options, TA-Lib function, TA-Lib keyword arguments). TA-Lib's
# HT_DCPERIOD measures the dominant cycle by another definition: compare time only.
CASES = [("c", [], "HT_DCPERIOD", {})]
