# (input kinds, options, TA-Lib function, TA-Lib keyword arguments)
# No TA-Lib counterpart: timed alone.
CASES = [("hl", [10.0], "", {}), ("hl", [40.0], "", {})]
