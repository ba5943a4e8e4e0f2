# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
# No TA-Lib counterpart: timed alone.
CASES = [("hlc", [20.0, 2.0], "", {}), ("hlc", [20.0, 2.0], "", {}, [True, True])]
