# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
# No TA-Lib counterpart: timed alone.
CASES = [("hlc", [9.0, 26.0], "", {}), ("hlc", [20.0, 60.0], "", {}), ("hlc", [9.0, 26.0], "", {}, [True])]
