# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output
# selection]); TA-Lib has no chandelier exit: no reference.
CASES = [("hlc", [22.0, 3.0], "", {}), ("hlc", [22.0, 3.0], "", {}, [True, True, True, True])]
