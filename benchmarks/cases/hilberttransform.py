# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection]).
# TA-Lib's HT_PHASOR splits the price into in-phase and quadrature components
# by another definition (no roofing filter): compare time only.
CASES = [
    ("c", [10.0, 48.0], "HT_PHASOR", {}),
    ("c", [10.0, 48.0], "HT_PHASOR", {}, [True, True]),
]
