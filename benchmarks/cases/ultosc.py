# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
CASES = [("hlc", [7.0, 14.0, 28.0], "ULTOSC", {"timeperiod1": 7, "timeperiod2": 14, "timeperiod3": 28}),
         ("hlc", [7.0, 14.0, 28.0], "ULTOSC", {"timeperiod1": 7, "timeperiod2": 14, "timeperiod3": 28}, [True, True])]
