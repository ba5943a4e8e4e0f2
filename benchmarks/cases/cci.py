# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
CASES = [("hlc", [14.0], "CCI", {"timeperiod": 14}), ("hlc", [100.0], "CCI", {"timeperiod": 100}),
         ("hlc", [14.0], "CCI", {"timeperiod": 14}, [True, True, True])]
