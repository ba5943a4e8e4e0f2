# (input kinds, options, TA-Lib function, TA-Lib keyword arguments)
# No TA-Lib counterpart (its efficiency ratio lives inside KAMA only): timed alone.
CASES = [("c", [10.0], "", {}), ("c", [100.0], "", {})]
