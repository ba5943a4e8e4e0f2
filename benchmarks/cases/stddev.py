# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
CASES = [("c", [14.0], "STDDEV", {"timeperiod": 14, "nbdev": 1.0}),
         ("c", [200.0], "STDDEV", {"timeperiod": 200, "nbdev": 1.0}),
         ("c", [14.0], "STDDEV", {"timeperiod": 14, "nbdev": 1.0}, [True])]
