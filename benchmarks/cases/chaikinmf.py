# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has
# no Chaikin money flow over a window: no reference.
CASES = [("hlcv", [20.0], "CMF", {"timeperiod": 20}), ("hlcv", [200.0], "CMF", {"timeperiod": 200})]
