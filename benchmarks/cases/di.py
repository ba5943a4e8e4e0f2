# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
# TA-Lib's PLUS_DI is one of the two outputs.
CASES = [("hlc", [14.0], "PLUS_DI+MINUS_DI", {"timeperiod": 14}),
         ("hlc", [14.0], "PLUS_DI", {"timeperiod": 14}, [True, True])]
