# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]).
# TA-Lib's MAMA measures the phase by another definition: compare time only.
CASES = [
    ("c", [0.5, 0.05], "MAMA", {"fastlimit": 0.5, "slowlimit": 0.05}),
    ("c", [0.5, 0.05], "MAMA", {"fastlimit": 0.5, "slowlimit": 0.05}, [True, True]),
]
