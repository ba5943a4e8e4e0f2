"""What the tests of stddev, md, volatility and cvi share: their series and
the checks each of the four runs on itself."""
import numpy as np
import pytest

import kelvox as ke

I = ke.indicators


def walk(n, seed=0):
    rng = np.random.default_rng(seed)
    return np.round(100.0 + np.cumsum(rng.normal(0.0, 1.0, n)), 2)


def bars(n, seed=0):
    h = walk(n, seed)
    return h, h - 0.5 - np.abs(walk(n, seed + 1) - walk(n, seed + 1).mean()) / 50.0


class DispersionChecks:
    """A subclass names the module (`mod`), its input count (`n_in`), a period
    and the shortest length that period accepts (`ok_len`)."""

    mod = n_in = period = ok_len = None

    def test_min_data_without_options(self):
        mod = self.mod
        with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
            getattr(I, mod).min_data([])

    def test_lengths_and_errors(self):
        mod, n_in, period, ok_len = self.mod, self.n_in, self.period, self.ok_len
        m = getattr(I, mod)
        x = walk(ok_len)
        ins = [x] if n_in == 1 else [x, x - 1.0]
        outs, state = m.indicator(ins, [period])
        assert [len(o) for o in outs] == [1]
        assert type(state).__name__ == mod.capitalize() + "State"
        short = [a[:-1] for a in ins]
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
            m.indicator(short, [period])
        for bad in (0.5, 0.0, float("nan")):
            with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
                m.indicator(ins, [bad])
        with pytest.raises(ValueError, match=rf"^Expected {n_in} inputs, got {n_in + 1}$"):
            m.indicator(ins + [x], [period])
        with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
            m.indicator(ins, [period, 2.0])
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
            state.batch_indicator([a[:0] for a in ins])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
            m.simd_by_assets([ins, short], [period])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
            m.simd_by_assets([ins, ins], [float("nan")])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
            m.simd_by_options(ins, [[period], [float("nan")]])
        with pytest.raises(ValueError, match=r"^SIMD by assets only supports 2, 4, 8, or 16 assets. Got 3$"):
            m.simd_by_assets([ins] * 3, [period])
        with pytest.raises(ValueError, match=r"^No assets provided$"):
            m.simd_by_assets([], [period])
        with pytest.raises(ValueError, match=rf"^Asset 1 expected {n_in} inputs, got {n_in + 1}$"):
            m.simd_by_assets([ins, ins + [x]], [period])
        with pytest.raises(ValueError, match=r"^Option set 1 expected 1 values, got 2$"):
            m.simd_by_options(ins, [[5.0], [10.0, 2.0]])
        with pytest.raises(TypeError, match=r"^The given array is not contiguous or is misaligned\.$"):
            m.simd_by_assets([ins, [np.repeat(a, 2)[::2] for a in ins]], [period])

    def test_restored_states_continue_to_the_same_bits(self):
        mod = self.mod
        m = getattr(I, mod)
        n = 120
        ins = [walk(n, 3)] if mod != "cvi" else list(bars(n, 3))
        head = [a[:60] for a in ins]
        tail = [a[60:] for a in ins]
        _, s1 = m.indicator(head, [7.0])
        _, s2 = m.indicator([a[:30] for a in ins], [3.0])
        s2.__setstate__(s1.__getstate__())
        for a, b in zip(s1.batch_indicator(tail), s2.batch_indicator(tail)):
            np.testing.assert_array_equal(a, b)
        # States from the lane paths continue like the single-series one.
        _, lane_states = m.simd_by_options(head, [[7.0], [3.0]])
        whole = m.indicator(ins, [7.0])[0][0]
        cont = lane_states[0].batch_indicator(tail)[0]
        np.testing.assert_array_equal(cont, whole[len(whole) - len(cont):])


def optional_mean_output(mod):
    """stddev and md: the optional sma output."""
    m = getattr(I, mod)
    x = walk(40)
    for sel, n in ((None, 1), ([], 1), ([False], 1), ([False, True], 1), ([True], 2)):
        outs, _ = m.indicator([x], [5.0], sel)
        assert len(outs) == n
    outs, states = m.simd_by_assets([[x], [x[3:]]], [5.0], [True])
    assert [len(o) for o in outs] == [2, 2]
    np.testing.assert_array_equal(outs[0][1], m.indicator([x], [5.0], [True])[0][1])


def no_optional_outputs(mod):
    """volatility and cvi: any selection gives the one output."""
    m = getattr(I, mod)
    ins = [walk(30)] if mod == "volatility" else list(bars(30))
    for sel in (None, [], [True], [False]):
        assert len(m.indicator(ins, [5.0], sel)[0]) == 1


def docstring_and_state_class(name, cls):
    m = getattr(I, name)
    assert m.__all__ == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", cls]
    assert not hasattr(getattr(m, cls), "get_info")


def refused_restore_keeps_the_old_state(mod, bad_inner, message):
    m = getattr(I, mod)
    ins = [walk(40)] if mod != "cvi" else list(bars(40))
    _, state = m.indicator(ins, [4.0])
    before = state.__getstate__()
    with pytest.raises(RuntimeError, match=r"^Deserialization failed: ") as e:
        state.__setstate__({"inner": bad_inner})
    assert message in str(e.value)
    assert state.__getstate__() == before
