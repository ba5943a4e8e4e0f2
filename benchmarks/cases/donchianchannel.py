# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
CASES = [("hl", [20.0], "DONCHIAN", {"timeperiod": 20}), ("hl", [200.0], "DONCHIAN", {"timeperiod": 200})]
