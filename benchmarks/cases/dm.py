# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
# TA-Lib's PLUS_DM is one of the two outputs.
CASES = [("hl", [14.0], "PLUS_DM+MINUS_DM", {"timeperiod": 14})]
