# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has no high-pass filter.
CASES = [("c", [14.0], "SWAK_HP", {"timeperiod": 14}), ("c", [200.0], "SWAK_HP", {"timeperiod": 200})]
