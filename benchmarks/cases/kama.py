# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
CASES = [("c", [10.0], "KAMA", {"timeperiod": 10}),
         ("c", [30.0], "KAMA", {"timeperiod": 30}),
         ("c", [10.0], "KAMA", {"timeperiod": 10}, [True])]
