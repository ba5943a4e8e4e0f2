# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
# TA-Lib's STOCHRSI with fastk 14 and fastd 1 gives the same stochastic of
# the RSI (its seeding differs; compared for time only).
CASES = [
    ("c", [14.0], "STOCHRSI", {"timeperiod": 14, "fastk_period": 14, "fastd_period": 1}),
    ("c", [14.0], "STOCHRSI", {"timeperiod": 14, "fastk_period": 14, "fastd_period": 1}, [True]),
]
