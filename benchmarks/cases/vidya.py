# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
CASES = [("c", [5.0, 20.0, 0.2], "VIDYA", {"timeperiod": 20, "cmoperiod": 5}),
         ("c", [5.0, 20.0, 0.2], "VIDYA", {"timeperiod": 20, "cmoperiod": 5}, [True, True, True, True])]
