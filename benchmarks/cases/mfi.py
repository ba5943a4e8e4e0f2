# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
CASES = [("hlcv", [14.0], "MFI", {"timeperiod": 14}), ("hlcv", [200.0], "MFI", {"timeperiod": 200}),
         ("hlcv", [14.0], "MFI", {"timeperiod": 14}, [True])]
