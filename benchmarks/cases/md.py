# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output
# selection]); TA-Lib has no mean deviation of its own: CCI's pass over the window
# is the nearest.
CASES = [("c", [14.0], "AVGDEV", {"timeperiod": 14}), ("c", [200.0], "AVGDEV", {"timeperiod": 200}),
         ("c", [14.0], "AVGDEV", {"timeperiod": 14}, [True])]
