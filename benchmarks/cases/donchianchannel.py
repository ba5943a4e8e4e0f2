# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
# No TA-Lib counterpart: timed alone.
CASES = [("hl", [20.0], "", {}), ("hl", [200.0], "", {})]
