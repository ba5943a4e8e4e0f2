# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has no VHF.
CASES = [("c", [14.0], "VHF", {"timeperiod": 14}), ("c", [200.0], "VHF", {"timeperiod": 200})]
