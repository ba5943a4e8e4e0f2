# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]);
# TA-Lib has no DPO.
CASES = [("c", [20.0], "DPO", {"timeperiod": 20}), ("c", [200.0], "DPO", {"timeperiod": 200}), ("c", [20.0], "DPO", {"timeperiod": 20}, [True])]
