# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
CASES = [("hl", [14.0], "AROONOSC", {"timeperiod": 14}),
         ("hl", [200.0], "AROONOSC", {"timeperiod": 200}),
         ("hl", [14.0], "AROONOSC", {"timeperiod": 14}, [True, True])]
