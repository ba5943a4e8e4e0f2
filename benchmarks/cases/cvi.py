# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has
# no Chaikin volatility: no reference.
CASES = [("hl", [10.0], "CVI", {"timeperiod": 10, "rocperiod": 10}), ("hl", [50.0], "CVI", {"timeperiod": 50, "rocperiod": 50})]
