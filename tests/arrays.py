"""Small array helpers the indicator test files share."""
import numpy as np


def arr(*xs):
    """A float64 array of the given values."""
    return np.array(xs, dtype=np.float64)


def bits(a):
    """Bit patterns of a float64 sequence, every NaN read as one NaN (0/0
    gives a negative one on some paths)."""
    a = np.array(a, dtype=np.float64)
    a[np.isnan(a)] = float("nan")
    return a.tobytes()


def fma(a, b, c):
    """a * b + c rounded once, as a fused multiply-add (finite operands)."""
    from fractions import Fraction
    return float(Fraction(a) * Fraction(b) + Fraction(c))
