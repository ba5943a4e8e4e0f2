# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
# No TA-Lib counterpart (it has TSF, not the oscillator on it): timed alone.
CASES = [("c", [14.0], "", {}),
         ("c", [200.0], "", {}),
         ("c", [14.0], "", {}, [True, True, True, True])]
