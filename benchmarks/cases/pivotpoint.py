# (input kinds, options, TA-Lib function, TA-Lib keyword arguments)
# No TA-Lib counterpart: timed alone.
CASES = [("hlc", [14.0], "", {})]
