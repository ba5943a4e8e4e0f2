# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
CASES = [("c", [14.0], "FOSC", {"timeperiod": 14}),
         ("c", [200.0], "FOSC", {"timeperiod": 200}),
         ("c", [14.0], "FOSC", {"timeperiod": 14}, [True, True, True, True])]
