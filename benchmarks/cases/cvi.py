# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has
# no Chaikin volatility: no reference.
CASES = [("hl", [10.0], "", {}), ("hl", [50.0], "", {})]
