# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]);
# TA-Lib has no running VWAP.
CASES = [("hlcv", [], "VWAP", {}), ("hlcv", [], "VWAP", {}, [True])]
