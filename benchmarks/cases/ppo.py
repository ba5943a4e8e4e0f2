# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
CASES = [
    ("c", [12.0, 26.0], "PPO", {"fastperiod": 12, "slowperiod": 26, "matype": 1}),
    ("c", [12.0, 26.0], "PPO", {"fastperiod": 12, "slowperiod": 26, "matype": 1}, [True, True]),
]
