# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]);
# TA-Lib has no cyber-cycle Fisher transform.
CASES = [("c", [0.07], "", {}), ("c", [0.0], "", {}, [True, True, True])]
