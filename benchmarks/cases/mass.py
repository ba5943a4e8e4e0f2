# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has
# no mass index: no reference.
CASES = [("hl", [25.0], "MASSI", {"fastperiod": 9, "slowperiod": 25}), ("hl", [200.0], "MASSI", {"fastperiod": 9, "slowperiod": 200})]
