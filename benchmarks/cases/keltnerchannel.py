# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
CASES = [("hlc", [20.0, 2.0], "KC", {"timeperiod": 20, "atrperiod": 20, "nbdev": 2.0}), ("hlc", [20.0, 2.0], "KC", {"timeperiod": 20, "atrperiod": 20, "nbdev": 2.0}, [True, True])]
