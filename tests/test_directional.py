"""DM, DI and DX: worked examples against a plain reference, saved texts, the
module texts, the lane rules where they differ from a single series, and the
mends; the shared suite covers the rest."""
import math

import numpy as np
import pytest

import kelvox
from arrays import arr, bits

dm = kelvox.indicators.dm
di = kelvox.indicators.di
dx = kelvox.indicators.dx

NAN = math.nan
INF = math.inf

# Bars with a rise, an inside bar, a fall, a rise and a bar whose high rises
# by exactly as much as its low falls (both moves count).
H = arr(10, 12, 11, 13, 12.5, 14, 16)
L = arr(8, 9, 10, 10, 8, 7, 5)
C = arr(9, 11, 10.5, 12, 11, 8, 15)


def reference(h, lo, c, p):
    """The family's single-series steps in plain floats. With p of 1 or 2 the
    multiplier (0 or 0.5) makes every product exact, so a separate multiply
    and add give the fused result."""
    m = (p - 1) / p
    h2 = 1.0 - m

    def moves(i, ph, pl):
        up, down = h[i] - ph, pl - lo[i]
        up, down = max(up, 0.0), max(down, 0.0)
        if up > down:
            down = 0.0
        elif down > up:
            up = 0.0
        return up, down

    def true_range(i, pc):
        return max(h[i] - lo[i], abs(h[i] - pc), abs(lo[i] - pc))

    h, lo, c = (a.tolist() for a in (h, lo, c))
    up_sum = down_sum = 0.0
    atr_sum = h[0] - lo[0]
    trs = []
    for i in range(1, p):
        u, d = moves(i, h[i - 1], lo[i - 1])
        up_sum += u
        down_sum += d
        t = true_range(i, c[i - 1])
        trs.append(t)
        atr_sum += t
    out = {"plus_dm": [], "minus_dm": [], "plus_di": [], "minus_di": [], "dx": [], "atr": []}
    for i in range(p, len(h)):
        u, d = moves(i, h[i - 1], lo[i - 1])
        t = true_range(i, c[i - 1])
        trs.append(t)
        atr_sum = atr_sum * m + t
        up_sum = up_sum * m + u
        down_sum = down_sum * m + d
        k = 100.0 / atr_sum if atr_sum else INF
        out["plus_dm"].append(up_sum)
        out["minus_dm"].append(down_sum)
        out["plus_di"].append(0.0 if up_sum == 0 and math.isinf(k) else k * up_sum)
        out["minus_di"].append(0.0 if down_sum == 0 and math.isinf(k) else k * down_sum)
        total = up_sum + down_sum
        out["dx"].append(abs(up_sum - down_sum) * 100.0 / total if total else 0.0)
        out["atr"].append(h2 * atr_sum)
    out["tr"] = trs
    state = {"dmup": up_sum, "dmdown": down_sum, "prev_high": float(h[-1]), "prev_low": float(lo[-1])}
    return out, state, atr_sum


@pytest.mark.parametrize("p", [1, 2])
def test_worked_examples_against_the_reference(p):
    want, st, atr_sum = reference(H, L, C, p)
    (plus, minus), dm_state = dm.indicator([H, L], [p])
    assert bits(plus) == bits(want["plus_dm"]) and bits(minus) == bits(want["minus_dm"])
    (pdi, mdi, a, t), _ = di.indicator([H, L, C], [p], [True, True])
    assert bits(pdi) == bits(want["plus_di"]) and bits(mdi) == bits(want["minus_di"])
    assert bits(a) == bits(want["atr"]) and bits(t) == bits(want["tr"])
    (x, a2, t2), dx_state = dx.indicator([H, L, C], [p], [True, True])
    assert bits(x) == bits(want["dx"]) and bits(a2) == bits(a) and bits(t2) == bits(t)
    m = 0.5 if p == 2 else 0.0
    assert dm_state.__getstate__() == {"inner": '{"state":{"dmup":%r,"dmdown":%r,"prev_high":16.0,"prev_low":5.0},'
                                                '"multiplier":%r}' % (st["dmup"], st["dmdown"], m)}
    inner = ('{"state":{"di_state":{"dmup":%r,"dmdown":%r,"prev_high":16.0,"prev_low":5.0},'
             '"atr_state":{"atr":%r,"prev_close":15.0}},"multipliers":[%r,%r]}'
             % (st["dmup"], st["dmdown"], atr_sum, m, 1.0 - m))
    assert dx_state.__getstate__() == {"inner": inner}


def test_period_two_by_hand():
    # Seed: bar 1 rises by 2; then 0 (inside bar), 2, a fall of 2, a rise of
    # 1.5 against a fall of 1, and a tie of 2 and 2 that both sums take.
    (plus, minus), _ = dm.indicator([H, L], [2.0])
    assert plus.tolist() == [1.0, 2.5, 1.25, 2.125, 3.0625]
    assert minus.tolist() == [0.0, 0.0, 2.0, 1.0, 2.5]


def test_saved_texts_byte_for_byte():
    text = ('{"state":{"dmup":12.5,"dmdown":3.25,"prev_high":101.5,"prev_low":99.25},'
            '"multiplier":0.9285714285714286}')
    _, s = dm.indicator([H, L], [2.0])
    s.__setstate__({"inner": text})
    assert s.__getstate__() == {"inner": text}
    (_, _), s14 = di.indicator([np.arange(30.0) + 1, np.arange(30.0), np.arange(30.0) + 0.5], [14.0])
    assert s14.__getstate__()["inner"].endswith('"multipliers":[0.9285714285714286,0.0714285714285714]}')
    # The array forms read too, nested records either way.
    s.__setstate__({"inner": "[[1,2,3,4],0.9]"})
    assert s.__getstate__()["inner"] == ('{"state":{"dmup":1.0,"dmdown":2.0,"prev_high":3.0,"prev_low":4.0},'
                                         '"multiplier":0.9}')
    _, d = dx.indicator([H, L, C], [2.0])
    d.__setstate__({"inner": '[[[1,2,3,4],[5,6]],[0.5,0.5]]'})
    assert d.__getstate__()["inner"] == ('{"state":{"di_state":{"dmup":1.0,"dmdown":2.0,"prev_high":3.0,'
                                         '"prev_low":4.0},"atr_state":{"atr":5.0,"prev_close":6.0}},'
                                         '"multipliers":[0.5,0.5]}')


@pytest.mark.parametrize("text, message", [
    ('{"multiplier":0.9}', "missing field `state`"),
    ('{"state":{"dmup":1,"dmdown":2,"prev_high":3},"multiplier":0.9}', "missing field `prev_low`"),
    ('{"state":{"dmup":1,"dmdown":2,"prev_high":3,"prev_low":4},"state":1,"multiplier":0.9}',
     "duplicate field `state`"),
    ("[[1,2,3],0.9]", "invalid length 3, expected struct State with 4 elements"),
    ("[[1,2,3,4]]", "invalid length 1, expected struct IndicatorState with 2 elements"),
    ("[[1,2,3,4],0.9,7]", "trailing characters"),
    ('{"state":{"dmup":null,"dmdown":2,"prev_high":3,"prev_low":4},"multiplier":0.9}',
     "invalid type: null, expected f64"),
    ("", "EOF while parsing a value"),
    ("[[1,2,3,4],0.9] x", "trailing characters"),
    ("[[1,2,3,4],-1.0]", r"invalid value: floating point `-1.0`, expected multiplier in \[0.0, 1.0\)"),
    # Period 1 gives +0.0, and no period that a series can hold gives 1.
    ("[[1,2,3,4],-0.0]", r"invalid value: floating point `-0.0`, expected multiplier in \[0.0, 1.0\)"),
    ("[[1,2,3,4],1.0]", r"invalid value: floating point `1.0`, expected multiplier in \[0.0, 1.0\)"),
])
def test_dm_reader_refusals_keep_the_state(text, message):
    _, s = dm.indicator([H, L], [2.0])
    before = s.__getstate__()
    with pytest.raises(RuntimeError, match="^Deserialization failed: " + message):
        s.__setstate__({"inner": text})
    assert s.__getstate__() == before


@pytest.mark.parametrize("mod", [di, dx])
@pytest.mark.parametrize("pair, message", [
    ("[0.9]", "invalid length 1, expected a tuple of size 2"),
    ("[0.9,0.1,0]", "trailing characters"),
    ('{"a":0.9}', "invalid type: map, expected a tuple of size 2"),
    # Wilder's pair (m, 1 - m) of some period.
    ("[3.3e61,0.0]", r"invalid value: floating point `3.3e61`, expected multipliers\[0\] in \[0.0, 1.0\)"),
    ("[0.5,0.25]", r"invalid value: floating point `0.25`, expected multipliers\[1\] equal to 0.5"),
])
def test_multiplier_pair_refusals(mod, pair, message):
    _, s = mod.indicator([H, L, C], [2.0])
    text = ('{"state":{"di_state":{"dmup":1,"dmdown":2,"prev_high":3,"prev_low":4},'
            '"atr_state":{"atr":5,"prev_close":6}},"multipliers":%s}' % pair)
    with pytest.raises(RuntimeError, match="^Deserialization failed: " + message):
        s.__setstate__({"inner": text})


def test_module_texts():
    assert dm.__all__ == ["indicator", "info", "min_data", "simd_by_assets", "simd_by_options", "DmState"]
    assert di.__all__[-1] == "DiState" and dx.__all__[-1] == "DxState"
    assert dm.DmState.__doc__ == "" and dx.DxState.__doc__ == "" and di.DiState.__doc__ is None
    for mod in (dm, di, dx):
        state = type(mod.indicator([H, L, C][:2 if mod is dm else 3], [2.0])[1])
        assert not hasattr(state, "get_info")
        assert mod.indicator.__text_signature__ == "(inputs, options, optional_outputs=None)"
        assert mod.simd_by_assets.__text_signature__ == "(inputs, options, optional_outputs=None)"
        assert "2, 4, 8 or 16" in mod.simd_by_assets.__doc__
        assert state.batch_indicator.__text_signature__ == "($self, inputs, optional_outputs=None)"
    assert dm.info() == {
        "name": "dm", "full_name": "Directional Movement", "indicator_type": "Trend", "inputs": ["high", "low"],
        "options": ["period"], "outputs": ["plus_dm", "minus_dm"], "optional_outputs": [],
        "display_groups": [{"id": "dm", "label": "DM", "display_type": "Indicator",
                            "outputs": ["plus_dm", "minus_dm"], "offset": None}]}
    group = {"id": "atr_tr", "label": "True Range", "display_type": "Indicator", "outputs": ["atr", "tr"],
             "offset": None}
    assert di.info()["full_name"] == "Directional Indicator"
    assert di.info()["display_groups"] == [{"id": "di", "label": "DI", "display_type": "Indicator",
                                            "outputs": ["plus_di", "minus_di"], "offset": None}, group]
    assert dx.info()["full_name"] == "Directional Movement Index"
    assert dx.info()["display_groups"] == [{"id": "dx", "label": "DX", "display_type": "Indicator",
                                            "outputs": ["dx"], "offset": None}, group]


@pytest.mark.parametrize("mod", [dm, di, dx])
def test_min_data_and_option_mends(mod):
    assert mod.min_data([14.0]) == 15 and mod.min_data([14.9]) == 15 and mod.min_data([14.0, 99.0]) == 15
    assert mod.min_data([-3.0]) == 1 and mod.min_data([NAN]) == 1
    assert mod.min_data([INF]) == 2 ** 64
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 0$"):
        mod.min_data([])
    ins = [H, L, C][:2 if mod is dm else 3]
    # A NaN period is a caller's mistake on every path, never a period of 0.
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidOptions$"):
        mod.indicator(ins, [NAN])
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidOptions$"):
        mod.simd_by_assets([ins, ins], [NAN])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
        mod.simd_by_options(ins, [[2.0], [NAN]])
    # A huge period needs more bars than any series holds; p + 1 never wraps.
    for p in (INF, 2.0 ** 64, 1e300):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
            mod.indicator(ins, [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
            mod.simd_by_assets([ins, ins], [p])
        with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
            mod.simd_by_options(ins, [[2.0], [p]])
    # Lengths before periods on the lane paths.
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: InvalidOptions$"):
        mod.simd_by_options(ins, [[0.5], [6.0]])
    with pytest.raises(RuntimeError, match=r"^SIMD by options calculation failed: NotEnoughData$"):
        mod.simd_by_options(ins, [[0.5], [7.0]])
    short = [a[:0] for a in ins]
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        mod.simd_by_assets([short, short], [-1.0])


def test_optional_output_shapes():
    shapes = {None: [5, 5], (): [5, 5], (False, False): [5, 5], (True,): [5, 5, 5], (False, True): [5, 5, 6],
              (True, True, True): [5, 5, 5, 6]}
    for sel, lengths in shapes.items():
        s = None if sel is None else list(sel)
        assert [len(o) for o in di.indicator([H, L, C], [2.0], s)[0]] == lengths
        assert [len(o) for o in dx.indicator([H, L, C], [2.0], s)[0]] == lengths[1:]
    assert [len(o) for o in dm.indicator([H, L], [2.0], [True])[0]] == [5, 5]
    # A continuation's first true range is taken against the stored close.
    _, s = di.indicator([H, L, C], [2.0])
    out = s.batch_indicator([arr(12.0), arr(11.0), arr(11.5)], [False, True])
    assert out[2].tolist() == [max(1.0, abs(12.0 - 15.0), abs(11.0 - 15.0))]


def test_flat_and_one_sided_markets():
    flat = np.full(20, 7.0)
    (p, m), _ = di.indicator([flat, flat, flat], [5.0])
    (x,), _ = dx.indicator([flat, flat, flat], [5.0])
    assert not np.any(p) and not np.any(m) and not np.any(x)
    assert not np.isnan(p).any()
    rising = np.arange(40.0)
    (x,), _ = dx.indicator([rising + 1, rising, rising + 0.5], [5.0])
    assert np.all(np.abs(x - 100.0) <= 1.5e-14)
    both = np.arange(40.0)
    (x,), _ = dx.indicator([100 + both, 100 - both, np.full(40, 100.0)], [5.0])
    assert not np.any(x)
    # A zero true-range sum with a positive move gives an infinite DI.
    (p, _), _ = di.indicator([arr(1, 1, 2), arr(1, 1, 2), arr(1, 2, 2)], [1.0])
    assert p.tolist() == [0.0, INF]


def test_nan_moves_single_series_and_lanes():
    h, lo, c = (np.linspace(10, 20, 30) + d for d in (1.0, 0.0, 0.5))
    h[20] = NAN
    (plus, minus), st = dm.indicator([h, lo], [5.0])
    # The single series keeps the NaN move: dmup NaN from bar 20 on.
    assert not np.isnan(plus[:15]).any() and np.isnan(plus[15:]).all()
    assert not np.isnan(minus).any()
    # The lanes count a NaN move as 0: every sum stays finite.
    outs, states = dm.simd_by_assets([[h, lo], [h, lo]], [5.0])
    assert np.isfinite(outs[0][0]).all() and np.isfinite(outs[1][1]).all()
    assert bits(outs[0][0][:15]) == bits(plus[:15])
    # The lanes' true range is max(high, pc) - min(low, pc): a bar with its
    # high below its low differs from the single-series rule.
    h2 = h.copy()
    h2[20] = lo[20] - 3.0
    (_, _, t), _ = di.indicator([h2, lo, c], [5.0], [False, True])
    lane = di.simd_by_options([h2, lo, c], [[5.0], [5.0]], [False, True])[0][0][2]
    assert t[19] == abs(h2[20] - c[19]) and lane[19] == max(h2[20], c[19]) - min(lo[20], c[19])
    assert t[19] != lane[19]


def test_lane_results_in_the_callers_order():
    rng = np.random.default_rng(5)
    close = 100 + np.cumsum(rng.normal(size=100))
    hi, lo = close + rng.uniform(0.1, 1, 100), close - rng.uniform(0.1, 1, 100)
    periods = [14.0, 5.0, 14.0, 28.0]
    outs, states = dx.simd_by_options([hi, lo, close], [[p] for p in periods], [True, True])
    assert [len(o[0]) for o in outs] == [86, 95, 86, 72]
    assert [len(o[2]) for o in outs] == [99] * 4
    assert bits(outs[0][0]) == bits(outs[2][0])
    for o, s, p in zip(outs, states, periods):
        want, ws = dx.indicator([hi, lo, close], [p], [True, True])
        assert all(bits(a) == bits(b) for a, b in zip(o, want))
        assert s.__getstate__() == ws.__getstate__()
    # Assets of different lengths: each aligned with its own newest bar.
    outs, _ = di.simd_by_assets([[hi, lo, close], [hi[:15], lo[:15], close[:15]]], [14.0], [True, True])
    assert [len(o) for o in outs[1]] == [1, 1, 1, 14]
    want, _ = di.indicator([hi[:15], lo[:15], close[:15]], [14.0], [True, True])
    assert all(bits(a) == bits(b) for a, b in zip(outs[1], want))


def test_wrapper_check_order():
    with pytest.raises(ValueError, match=r"^Expected 3 inputs, got 2$"):
        di.indicator([H, L], [])
    with pytest.raises(ValueError, match=r"^Expected 1 options, got 2$"):
        di.indicator([H, L, C], [14.0, 3.0])
    with pytest.raises(ValueError, match=r"^Asset 2 expected 3 inputs, got 2$"):
        di.simd_by_assets([[H, L, C], [H, L, C], [H, L], [H, L, C]], [2.0])
    with pytest.raises(ValueError, match=r"^Expected 3 inputs, got 1$"):
        di.simd_by_options([H], [[14.0], [20.0, 1.0]])
    with pytest.raises(ValueError, match=r"^Option set 1 expected 1 values, got 2$"):
        dm.simd_by_options([H, L], [[14.0], [7.0, 1.0]])
    with pytest.raises(TypeError, match=r"^The given array is not contiguous or is misaligned\.$"):
        dm.indicator([np.arange(20.0)[::2], np.arange(10.0)], [2.0])
