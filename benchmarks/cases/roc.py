# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
# ROC here is the plain ratio (x - old) / old, which TA-Lib calls ROCP (its
# ROC is the percentage).
CASES = [("c", [10.0], "ROCP", {"timeperiod": 10}), ("c", [200.0], "ROCP", {"timeperiod": 200}),
         ("c", [10.0], "ROCP", {"timeperiod": 10}, [True])]
