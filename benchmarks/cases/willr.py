# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
CASES = [("hlc", [14.0], "WILLR", {"timeperiod": 14}),
         ("hlc", [200.0], "WILLR", {"timeperiod": 200}),
         ("hlc", [14.0], "WILLR", {"timeperiod": 14}, [True, True])]
