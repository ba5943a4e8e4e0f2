# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
# The values differ from TA-Lib's at reversals by definition; only the time compares.
CASES = [("hl", [0.02, 0.2], "SAR", {"acceleration": 0.02, "maximum": 0.2})]
