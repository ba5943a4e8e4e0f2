# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has
# no mass index: no reference.
CASES = [("hl", [25.0], "", {}), ("hl", [200.0], "", {})]
