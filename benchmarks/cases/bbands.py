# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
CASES = [("c", [20.0, 2.0], "BBANDS", {"timeperiod": 20, "nbdevup": 2.0, "nbdevdn": 2.0, "matype": 0}),
         ("c", [200.0, 2.0], "BBANDS", {"timeperiod": 200, "nbdevup": 2.0, "nbdevdn": 2.0, "matype": 0})]
