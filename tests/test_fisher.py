"""The Fisher transform: the worked sequences, saved text, refused restored
states and the module's texts; the shared suite covers the rest."""
import json
import math

import numpy as np
import pytest

import kelvox as ke
from arrays import arr, bits

fisher = ke.indicators.fisher
EXTREME = 0.34282825441539394


def test_one_window_at_its_middle_top_and_bottom():
    # Medians 0, 2, 1: the last lies in the middle of the range.
    (f, s), _ = fisher.indicator([arr(0, 2, 1), arr(0, 2, 1)], [3.0])
    assert f.tolist() == [0.0] and s.tolist() == [0.0]
    (f, _), _ = fisher.indicator([arr(0, 1, 2), arr(0, 1, 2)], [3.0])
    assert f.tolist() == [EXTREME]
    (f, _), _ = fisher.indicator([arr(2, 1, 0), arr(2, 1, 0)], [3.0])
    assert f.tolist() == [-EXTREME]


def test_constant_median_sequence():
    n = 40
    (f, s), state = fisher.indicator([np.full(n, 10.0), np.full(n, 9.0)], [3.0])
    assert f[0] == -EXTREME and s[0] == 0.0
    assert bits(s[1:]) == bits(f[:-1])
    v, fish = 0.0, 0.0
    for k in range(len(f)):
        v = math.fma(-0.5, 0.66, v * 0.67) if hasattr(math, "fma") else -0.5 * 0.66 + v * 0.67
        if v < -0.99:
            v = -0.999
        fish = (fish + math.log((1 + v) / (1 - v))) * 0.5
        assert f[k] == pytest.approx(fish, rel=1e-15)
    assert abs(f[-1] - math.log(0.001 / 1.999)) < 1e-6
    assert json.loads(state.__getstate__()["inner"])["state"]["val1"] == -0.999


def test_period_one_and_lengths():
    high = np.linspace(2.0, 5.0, 12)
    (f, s), _ = fisher.indicator([high, high - 1.0], [1.9])
    assert len(f) == 12 and len(s) == 12
    (f, s), _ = fisher.indicator([high, high - 1.0], [12.0])
    assert len(f) == 1 and s.tolist() == [0.0]


def test_saved_text_and_refused_states():
    rng = np.random.default_rng(2)
    mid = 100.0 + np.cumsum(rng.normal(0.0, 1.0, 60))
    h, l = mid + 1.0, mid - 1.0
    _, state = fisher.indicator([h[:40], l[:40]], [5.0])
    inner = state.__getstate__()["inner"]
    doc = json.loads(inner)
    assert list(doc) == ["state", "period"]
    assert list(doc["state"]) == ["buffer", "min_state", "max_state", "val1", "fish"]
    assert len(doc["state"]["buffer"]["vals"]) == 10
    (whole_f, _), _ = fisher.indicator([h, l], [5.0])
    _, other = fisher.indicator([h[:20], l[:20]], [3.0])
    other.__setstate__({"inner": inner})
    f2, _ = other.batch_indicator([h[40:], l[40:]])
    assert bits(f2) == bits(whole_f[-20:])
    for mutate in (
        lambda d: d.__setitem__("period", 0),
        lambda d: d.__setitem__("period", 6),
        lambda d: d["state"]["buffer"]["vals"].pop(),
        lambda d: d["state"]["buffer"].__setitem__("index", 5),
        lambda d: d["state"]["buffer"].__setitem__("count", 6),
        lambda d: d["state"]["min_state"].__setitem__("trail", 5),
        lambda d: d["state"]["max_state"].__setitem__("trail", 9),
    ):
        d = json.loads(inner)
        mutate(d)
        with pytest.raises(RuntimeError, match=r"^Deserialization failed: "):
            other.__setstate__({"inner": json.dumps(d)})


def test_texts_and_check_order():
    x = np.linspace(1.0, 2.0, 10)
    with pytest.raises(ValueError, match=r"^Expected 2 inputs, got 3$"):
        fisher.indicator([x, x, x], [1.0, 2.0])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        fisher.indicator([x[:5], x[:5]], [6.0])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
        fisher.indicator([x, x], [0.0])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidInputs$"):
        fisher.indicator([x, x[:9]], [3.0])
    assert fisher.min_data([14.0]) == 14 and fisher.min_data([-2.0]) == 0
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        fisher.min_data([])
    _, state = fisher.indicator([x, x], [3.0])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
        state.batch_indicator([x[:0], x[:0]])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidInputs$"):
        state.batch_indicator([x[:3], x[:2]])
    assert type(state).__doc__ is None
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        fisher.simd_by_assets([[x, x], [x[:2], x[:2]]], [5.0])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        fisher.simd_by_options([x, x], [[0.5], [30.0]])
