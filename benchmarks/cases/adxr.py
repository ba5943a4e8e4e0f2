# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
CASES = [("hlc", [14.0], "ADXR", {"timeperiod": 14}),
         ("hlc", [14.0], "ADXR", {"timeperiod": 14}, [True, True, True, True])]
