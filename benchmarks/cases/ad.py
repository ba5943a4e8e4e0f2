# (input kinds, options, TA-Lib function, TA-Lib keyword arguments)
CASES = [("hlcv", [], "AD", {})]
