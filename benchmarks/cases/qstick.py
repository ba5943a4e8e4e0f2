# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has no QSTICK.
CASES = [("oc", [14.0], "QSTICK", {"timeperiod": 14}), ("oc", [200.0], "QSTICK", {"timeperiod": 200})]
