# (input kinds, options, TA-Lib function, TA-Lib keyword arguments). TA-Lib's
# HT_SINE measures the phase by another definition: compare time only.
CASES = [("c", [14.0], "", {}), ("c", [40.0], "", {})]
