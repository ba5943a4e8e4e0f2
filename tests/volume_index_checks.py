"""Checks NVI and PVI share: the two modules are one computation with the
volume comparison reversed (test_nvi.py, test_pvi.py)."""
import numpy as np
import pytest

from arrays import arr, bits

NAN = float("nan")
INF = float("inf")


def check_worked_example_and_saved_texts(mod, key, falls):
    # Volume 100 then 50: NVI moves by 12 / 8, PVI keeps 1000.0 (and the
    # other way round with the volumes swapped).
    moving, still = (arr(100, 50), arr(50, 100)) if falls else (arr(50, 100), arr(100, 50))
    (out,), state = mod.indicator([arr(8, 12), moving], [])
    assert bits(out) == bits([1500.0])
    text = f'{{"{key}":1500.0,"close":12.0,"volume":{float(moving[1])}}}'
    assert state.__getstate__() == {"inner": text}
    (out,), _ = mod.indicator([arr(8, 12), still], [])
    assert bits(out) == bits([1000.0])
    for form in (f"[1500.0,12.0,{float(moving[1])}]",
                 f'{{"volume":{float(moving[1])},"other":[1],"close":12.0,"{key}":1500.0}}'):
        state.__setstate__({"inner": form})
        assert state.__getstate__() == {"inner": text}
    for form, message in [("[1.0,2.0]", "invalid length 2, expected struct IndicatorState with 3 elements"),
                          ("[1.0,2.0,3.0,4.0]", "trailing characters"),
                          ('{"close":1.0,"volume":1.0}', f"missing field `{key}`"),
                          (f'{{"{key}":1.0,"close":1.0,"close":1.0,"volume":1.0}}', "duplicate field `close`"),
                          ("null", "invalid type: null, expected struct IndicatorState")]:
        with pytest.raises(RuntimeError) as err:
            state.__setstate__({"inner": form})
        assert str(err.value).startswith("Deserialization failed: " + message), str(err.value)
    assert state.__getstate__() == {"inner": text}
    # One new bar is compared with the last bar seen.
    (more,) = state.batch_indicator([arr(6.0), arr(moving[1] - 1 if falls else moving[1] + 1)])
    assert bits(more) == bits([750.0])


def check_edges(mod, key, falls):
    sign = -1.0 if falls else 1.0
    # Constant volume: 1000.0 throughout. A NaN volume keeps the index on its
    # bar and the next one.
    (out,), _ = mod.indicator([arr(1, 2, 3, 4), arr(5, 5, 5, 5)], [])
    assert bits(out) == bits([1000.0] * 3)
    vol = 100.0 + sign * np.arange(6.0)
    vol[2] = NAN
    (out,), _ = mod.indicator([arr(1, 2, 4, 8, 16, 32), vol], [])
    assert bits(out) == bits([2000.0, 2000.0, 2000.0, 4000.0, 8000.0])
    # A close of 0 then a move: an infinite index, written as null and not
    # read back.
    (out,), state = mod.indicator([arr(0, 5), arr(10, 10 + sign)], [])
    assert bits(out) == bits([INF])
    assert state.__getstate__() == {"inner": f'{{"{key}":null,"close":5.0,"volume":{10 + sign}}}'}
    with pytest.raises(RuntimeError, match="^Deserialization failed: invalid type: null"):
        state.__setstate__(state.__getstate__())


def check_lengths_texts_and_assets(mod, name, full_name):
    for inputs in ([arr(1), arr(1)], [arr(), arr()], [arr(1), arr(1, 2, 3, 4)]):
        with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: NotEnoughData$"):
            mod.indicator(inputs, [])
    with pytest.raises(RuntimeError, match=r"^Indicator calculation failed: InvalidInputs$"):
        mod.indicator([arr(1, 2, 3, 4, 5), arr(1, 2, 3, 4)], [])
    with pytest.raises(ValueError, match=r"^Expected 0 options, got 1$"):
        mod.indicator([arr(1, 2), arr(1, 2)], [14.0])
    for opts in ([], [5.0, 6.0], [NAN]):
        assert mod.min_data(opts) == 2
    assert not hasattr(mod, "simd_by_options")
    assert mod.simd_by_assets.__text_signature__ == "(inputs, options, optional_outputs)"
    assert mod.info() == {
        "name": name, "full_name": full_name, "indicator_type": "Volume", "inputs": ["close", "volume"],
        "options": [], "outputs": [name], "optional_outputs": [],
        "display_groups": [{"id": name, "label": name.upper(), "display_type": "Indicator", "outputs": [name],
                            "offset": None}]}
    rng = np.random.default_rng(5)
    assets = [[np.round(rng.uniform(90, 110, n), 1), np.round(rng.uniform(1, 9, n))] for n in (2, 5, 100, 37)]
    with pytest.raises(TypeError):
        mod.simd_by_assets(assets, [])
    outs, states = mod.simd_by_assets(assets, [], None)
    for (lane,), s, a in zip(outs, states, assets):
        (single,), t = mod.indicator(a, [])
        assert bits(lane) == bits(single) and s.__getstate__() == t.__getstate__()
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: NotEnoughData$"):
        mod.simd_by_assets([assets[0], [arr(1), arr(1)], [arr(1, 2), arr(1)], assets[1]], [], None)
    with pytest.raises(RuntimeError, match=r"^SIMD by assets calculation failed: InvalidInputs$"):
        mod.simd_by_assets([assets[0], [arr(1, 2), arr(1)], [arr(1), arr(1)], assets[1]], [], None)
    with pytest.raises(ValueError, match=r"^Asset 1 expected 2 inputs, got 1$"):
        mod.simd_by_assets([assets[0], [arr(1, 2)]], [], None)
