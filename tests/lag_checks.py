"""What the tests of mom, roc and rocr share: their series and the checks
each of the three runs on itself."""
import math

import numpy as np
import pytest

import kelvox
from arrays import arr

mom = kelvox.indicators.mom
roc = kelvox.indicators.roc
rocr = kelvox.indicators.rocr

NAN = math.nan
INF = math.inf
TWO52 = 2.0 ** 52


def walk(n, seed):
    return 100 * np.exp(np.cumsum(np.random.default_rng(seed).normal(0, 0.01, n)))


class LagWindowChecks:
    """A subclass names the module (`mod`), the prefix of its refused-restore
    messages (`restore_prefix`), the error and message of its single-series
    NotEnoughData (`short_error`, `short_message`) and the value its restored
    window of [1, 2] gives for a new 4 at period 2 (`continued`)."""

    mod = restore_prefix = short_error = short_message = continued = None

    def test_min_data_with_too_few_options(self):
        with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
            self.mod.min_data([])

    def test_huge_periods_are_not_enough_data(self):
        mod = self.mod
        x = walk(20, 3)
        for p in (INF, 2.0 ** 64):
            with pytest.raises(self.short_error, match=self.short_message):
                mod.indicator([x], [p])
            with pytest.raises(RuntimeError, match=r"NotEnoughData$"):
                mod.simd_by_assets([[x], [x]], [p])
            with pytest.raises(RuntimeError, match=r"NotEnoughData$"):
                mod.simd_by_options([x], [[2.0], [p]])

    @pytest.mark.parametrize("inner, message", [
        ('{"real":[1.0,2.0,3.0],"period":2}', "invalid length 3, expected real with 2 elements"),
        ('{"real":[1.0],"period":2}', "invalid length 1, expected real with 2 elements"),
        ('{"real":[],"period":0}', "invalid value: integer `0`, expected period >= 1"),
        ('{"real":[null,1.0],"period":2}', "invalid type: null, expected f64"),
        ('{"real":[1.0,2.0],"period":-2}', "invalid value: integer `-2`, expected usize"),
        ('{"real":[1.0,2.0],"period":2.0}', "invalid type: floating point `2.0`, expected usize"),
    ])
    def test_restored_windows_are_checked(self, inner, message):
        _, state = self.mod.indicator([walk(20, 4)], [2.0])
        before = state.__getstate__()
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": inner})
        assert str(err.value).startswith(self.restore_prefix + message)
        assert state.__getstate__() == before
        state.__setstate__({"inner": '[[1.0,2.0],2]'})
        # A window that matches its period is taken: 1 -> 4 gives 3, 3 and 4.
        assert state.batch_indicator([arr(4.0)])[0].tolist() == [self.continued]
