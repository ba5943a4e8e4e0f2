# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
# No TA-Lib counterpart: timed alone.
CASES = [("c", [5.0, 20.0, 0.2], "", {}),
         ("c", [5.0, 20.0, 0.2], "", {}, [True, True, True, True])]
