# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
# TA-Lib's slowing and %D averages are simple ones (matype 0), as here.
CASES = [("hlc", [14.0, 3.0, 3.0], "STOCH", {"fastk_period": 14, "slowk_period": 3, "slowk_matype": 0,
                                              "slowd_period": 3, "slowd_matype": 0}),
         ("hlc", [200.0, 3.0, 3.0], "STOCH", {"fastk_period": 200, "slowk_period": 3, "slowk_matype": 0,
                                               "slowd_period": 3, "slowd_matype": 0})]
