# (input kinds, options, TA-Lib function, TA-Lib keyword arguments); TA-Lib has
# no volume indices.
CASES = [("cv", [], "NVI", {})]
