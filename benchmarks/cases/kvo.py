# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
# No TA-Lib counterpart: timed alone.
CASES = [("hlcv", [34.0, 55.0], "", {}), ("hlcv", [34.0, 55.0], "", {}, [True, True])]
