# (input kinds, options, TA-Lib function, TA-Lib keyword arguments)
CASES = [("c", [10.0], "MOM", {"timeperiod": 10}), ("c", [200.0], "MOM", {"timeperiod": 200})]
