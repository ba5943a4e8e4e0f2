"""What the tests of max, min and vhf share: arrays and the checks each of the
three runs on itself."""
import numpy as np
import pytest

import kelvox as ke
from arrays import arr

MAX = ke.indicators.max
MIN = ke.indicators.min
VHF = ke.indicators.vhf
NAN = float("nan")


class ExtremaChecks:
    """A subclass names the module (`mod`), its state class (`state_class`)
    and the length of a series too short for it at the period one above
    (`short`; vhf: at that length)."""

    mod = state_class = short = None

    def test_split_runs_and_restored_states_continue_exactly(self):
        mod = self.mod
        rng = np.random.default_rng(3)
        x = 100 + np.cumsum(rng.normal(0, 1, 400))
        for period in (2.0, 14.0, 15.0, 31.0):
            whole, _ = mod.indicator([x], [period])
            head, st = mod.indicator([x[:150]], [period])
            _, st2 = mod.indicator([x[:60]], [period])
            st2.__setstate__(st.__getstate__())
            rest = st.batch_indicator([x[150:]])[0]
            rest2 = st2.batch_indicator([x[150:]])[0]
            np.testing.assert_array_equal(np.concatenate([head[0], rest]), whole[0])
            np.testing.assert_array_equal(rest, rest2)

    def test_lanes_match_single_runs(self):
        mod = self.mod
        rng = np.random.default_rng(4)
        series = [100 + np.cumsum(rng.normal(0, 1, n)) for n in (80, 41, 120, 67)]
        outs, states = mod.simd_by_assets([[s] for s in series], [14.0])
        for s, o, st in zip(series, outs, states):
            single, sst = mod.indicator([s], [14.0])
            np.testing.assert_array_equal(o[0], single[0])
            assert st.__getstate__() == sst.__getstate__()
        sets = [[3.0], [15.0], [14.0], [40.0]]
        outs, states = mod.simd_by_options([series[2]], sets)
        for opt, o, st in zip(sets, outs, states):
            single, sst = mod.indicator([series[2]], opt)
            np.testing.assert_array_equal(o[0], single[0])
            assert st.__getstate__() == sst.__getstate__()

    def test_count_messages_and_their_order(self):
        mod = self.mod
        with pytest.raises(ValueError, match=r"^Expected 1 inputs, got 0$"):
            mod.indicator([], [3.0, 4.0])
        with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
            mod.indicator([arr(1, 2, 3)], [])
        with pytest.raises(ValueError, match=r"^No assets provided$"):
            mod.simd_by_assets([], [3.0])
        for n in (1, 3, 32):
            with pytest.raises(ValueError, match=rf"^SIMD by assets only supports 2, 4, 8, or 16 assets. Got {n}$"):
                mod.simd_by_assets([[arr(1, 2, 3)]] * n, [3.0])
        with pytest.raises(ValueError, match=r"^Asset 1 expected 1 inputs, got 2$"):
            mod.simd_by_assets([[arr(1, 2, 3)], [arr(1, 2, 3), arr(1, 2, 3)]], [])
        with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
            mod.simd_by_assets([[arr(1, 2, 3)], [arr(1, 2, 3)]], [2.0, 3.0])
        with pytest.raises(ValueError, match=r"^No options provided$"):
            mod.simd_by_options([arr(1, 2, 3)], [])
        with pytest.raises(ValueError, match=r"^SIMD by options only supports 2, 4, 8, or 16 options. Got 3$"):
            mod.simd_by_options([arr(1, 2, 3)], [[2.0]] * 3)
        with pytest.raises(ValueError, match=r"^Expected 1 inputs, got 2$"):
            mod.simd_by_options([arr(1, 2, 3), arr(1, 2, 3)], [[3.0], [5.0, 1.0]])
        with pytest.raises(ValueError, match=r"^Option set 1 expected 1 values, got 2$"):
            mod.simd_by_options([arr(1, 2, 3)], [[3.0], [5.0, 1.0]])
        with pytest.raises(TypeError, match=r"^The given array is not contiguous or is misaligned\.$"):
            mod.indicator([np.arange(20.0)[::2]], [3.0])
        with pytest.raises(TypeError, match=r"^The given array is not contiguous or is misaligned\.$"):
            mod.simd_by_assets([[arr(1, 2, 3, 4)], [np.arange(20.0)[::2]]], [2.0])

    def test_computation_errors(self):
        mod, short = self.mod, self.short
        x = arr(*range(1, short + 1))
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
            mod.indicator([x], [float(short + (0 if mod is VHF else 1))])
        for bad in (0.0, 0.5, -3.0, NAN):
            with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
                mod.indicator([x], [bad])
            with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
                mod.simd_by_assets([[x], [x]], [bad])
            with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
                mod.simd_by_options([x], [[bad], [1.0]])
        # The multi-series paths test lengths before the period.
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
            mod.simd_by_assets([[x], [arr()]], [float(short + 5)])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
            mod.simd_by_options([x], [[0.0], [100.0]])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
            mod.simd_by_options([x], [[1e300], [1.0]])
        _, st = mod.indicator([arr(1, 2, 3, 4, 5)], [2.0])
        before = st.__getstate__()
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
            st.batch_indicator([arr()])
        assert st.__getstate__() == before
        with pytest.raises(ValueError, match=r"^Expected 1 inputs, got 2$"):
            st.batch_indicator([arr(1), arr(2)])

    def test_min_data_without_options(self):
        mod = self.mod
        with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
            mod.min_data([])

    def test_state_class_has_only_batch_indicator(self):
        cls = getattr(self.mod, self.state_class)
        assert [n for n in vars(cls) if not n.startswith("__")] == ["batch_indicator"]
        assert "get_info" not in vars(cls)


def lane_docs(mod, cls, word):
    """max and min: the multi-asset docstring, no indicator docstring, and
    the state class without one."""
    lines = mod.simd_by_assets.__doc__.split("\n")
    assert len(lines) == 17
    assert lines[0] == f"Calculate {word} for multiple assets using SIMD operations"
    assert lines[13] == f"  - states: Vector of {cls} objects for continuing calculations"
    assert [lines[i] for i in (1, 4, 9, 14)] == ["", "", "", ""]
    assert not mod.indicator.__doc__
    assert mod.indicator.__text_signature__ == "(inputs, options, optional_outputs=None)"
    assert getattr(mod, cls).__doc__ is None
