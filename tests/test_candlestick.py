"""The candlestick submodule: messages, options and forecast handling, pattern
records, split runs and the JSON state."""
import json
import copy
import copyreg
import io
import pickle

import numpy as np
import pytest
from hypothesis import given, settings, strategies as st

import kelvox as ke

cdl = ke.indicators.candlestick
FT = cdl.ForecastType

NOT_ENOUGH = "Not enough data: supply at least min_data(options) bars"
BAD_OPTIONS = "All options must be >= 1 (candle_period, trend_period, trend_signal_period)"
UNEVEN = "All input arrays (open, high, low, close) must have the same length"
CORRUPT = "Invalid or corrupted indicator state: "
FORECASTS = ["BearishReversal", "BullishReversal", "BearishContinuation", "BullishContinuation",
             "BearishReversalOrContinuation", "BullishReversalOrContinuation"]


def market(n, seed=7):
    """A random walk with varied bar shapes (dojis, shaven bars, long shadows)."""
    rng = np.random.default_rng(seed)
    close = 100.0 * np.exp(np.cumsum(rng.normal(0.0, 0.012, n)))
    open_ = np.concatenate([[close[0]], close[:-1]]) * (1 + rng.normal(0.0, 0.004, n))
    doji = rng.random(n) < 0.1
    open_[doji] = close[doji]
    upper = np.abs(rng.normal(0.0, 0.006, n)) * (rng.random(n) > 0.15)
    lower = np.abs(rng.normal(0.0, 0.006, n)) * (rng.random(n) > 0.15)
    high = np.maximum(open_, close) * (1 + upper)
    low = np.minimum(open_, close) * (1 - lower)
    return [open_, high, low, close]


BARS = market(3000)


def cut(bars, a, b=None):
    return [np.ascontiguousarray(x[a:b]) for x in bars]


def names(entry):
    return None if entry is None else [r["name"] for r in entry]


# ---------------------------------------------------------------- module

def test_module_layout_and_info():
    assert cdl.__all__ == ["candlestick", "min_data", "info", "CandlestickState", "ForecastType"]
    assert not hasattr(cdl, "indicator") and not hasattr(cdl, "simd_by_assets")
    assert cdl.info() == {
        "name": "candlestick", "full_name": "Candle Stick Indicator", "indicator_type": "CandleStick",
        "inputs": ["open", "high", "low", "close"],
        "options": ["candle_period", "trend_period", "trend_signal_period"],
        "outputs": ["cdl_pattern"], "optional_outputs": [],
        "display_groups": [{"id": "candlestick", "label": "CANDLESTICK", "display_type": "Overlay",
                            "outputs": ["cdl_pattern"], "offset": None}],
    }
    assert cdl.candlestick.__text_signature__ == "(open, high, low, close, options=None, forecast_type=None)"
    assert cdl.candlestick.__doc__.splitlines()[0] == "One-shot batch candlestick pattern detection."
    assert cdl.min_data.__text_signature__ == "(options=None)"
    assert cdl.CandlestickState.from_json.__text_signature__ == "($cls, json_str)"
    assert cdl.CandlestickState.__doc__.startswith("Streaming state for the candlestick indicator.")
    assert cdl.ForecastType.__doc__.startswith("Filter enum for candlestick pattern detection.")


@pytest.mark.parametrize("options, expected", [
    ((), 35), ((None,), 35), (([14, 20, 9],), 35), (([30, 20, 9],), 36), (([0, 0, 0],), 6),
    (([1, 1, 1],), 8), (([1.9, 1.9, 1.9],), 8), (([-5, float("nan"), 3],), 9),
    # Exact, never wrapped: periods saturate at 2**64 - 1 and their sum passes it.
    (([1, 2.0**64, 2.0**64],), 2 * (2**64 - 1) + 6), (([1, 1e19, 1e19],), 2 * 10**19 + 6), (([2.0**70, 1, 1],), 2**64 - 1 + 6),
])
def test_min_data(options, expected):
    assert cdl.min_data(*options) == expected


def test_min_data_errors():
    with pytest.raises(ValueError) as e:
        cdl.min_data([14, 20])
    assert str(e.value) == "options must have exactly 3 values [candle_period, trend_period, trend_signal_period], got 2"
    with pytest.raises(TypeError, match="^argument 'options': "):
        cdl.min_data("abc")
    assert cdl.min_data(options=[30, 20, 9]) == 36


# ---------------------------------------------------------------- candlestick()

def test_lengths_and_first_entry():
    out, state = cdl.candlestick(*cut(BARS, 0, 35))
    assert len(out) == 1 and type(state) is cdl.CandlestickState
    assert len(cdl.candlestick(*cut(BARS, 0, 100))[0]) == 66
    assert len(cdl.candlestick(*cut(BARS, 0, 36), options=[30, 20, 9])[0]) == 1
    assert len(cdl.candlestick(*cut(BARS, 0, 8), [1, 1, 1])[0]) == 1
    # The entry of a bar depends only on the bars up to it.
    full = cdl.candlestick(*cut(BARS, 0, 400))[0]
    assert full[:100] == cdl.candlestick(*cut(BARS, 0, 134))[0]


@pytest.mark.parametrize("bars, options, message", [
    (cut(BARS, 0, 34), None, NOT_ENOUGH),
    (cut(BARS, 0, 0), None, NOT_ENOUGH),
    (cut(BARS, 0, 35), [30, 20, 9], NOT_ENOUGH),
    (cut(BARS, 0, 100), [14, 0, 9], BAD_OPTIONS),
    (cut(BARS, 0, 100), [0.5, 20, 9], BAD_OPTIONS),
    (cut(BARS, 0, 100), [14, 20, float("nan")], BAD_OPTIONS),
    (cut(BARS, 0, 100), [14, 20, -1], BAD_OPTIONS),
    # Huge periods: too little data, not a wrapped minimum length.
    (cut(BARS, 0, 100), [1, 2.0**64, 2.0**64], NOT_ENOUGH),
    (cut(BARS, 0, 100), [1e300, 1, 1], NOT_ENOUGH),
    (cut(BARS, 0, 35)[:3] + [BARS[3][:34].copy()], None, UNEVEN),
    (cut(BARS, 0, 34)[:3] + [BARS[3][:35].copy()], None, NOT_ENOUGH),  # open's length decides first
    (cut(BARS, 0, 40)[:3] + [BARS[3][:35].copy()], [0, 1, 1], BAD_OPTIONS),  # options before lengths
])
def test_computation_errors_are_value_errors(bars, options, message):
    with pytest.raises(ValueError) as e:
        cdl.candlestick(*bars, options=options)
    assert str(e.value) == message


def test_argument_errors_in_order():
    o, h, l, c = cut(BARS, 0, 60)
    with pytest.raises(TypeError, match="^argument 'open': "):
        cdl.candlestick([1.0], "x", l, c, options="bad")
    with pytest.raises(TypeError, match="^argument 'low': "):
        cdl.candlestick(o, h, l.astype(np.float32), c.reshape(2, 30))
    with pytest.raises(TypeError, match="^argument 'close': "):
        cdl.candlestick(o, h, l, c.reshape(2, 30))
    with pytest.raises(TypeError, match="^argument 'options': "):
        cdl.candlestick(o, h, l, c, options=[1, "a", 3], forecast_type=3)
    with pytest.raises(TypeError, match="^argument 'forecast_type': "):
        cdl.candlestick(o, h, l, c, forecast_type=3)
    with pytest.raises(TypeError, match="^argument 'forecast_type': "):
        cdl.candlestick(o, h, l, c, forecast_type="BullishReversal")
    with pytest.raises(TypeError, match=r"missing required argument 'close' \(pos 4\)"):
        cdl.candlestick(o, h, l)
    with pytest.raises(TypeError, match="'period' is an invalid keyword argument for candlestick"):
        cdl.candlestick(o, h, l, c, period=3)


def test_option_count_before_contiguity():
    o, h, l, c = cut(BARS, 0, 120)
    strided = o[::2]
    with pytest.raises(ValueError, match=r"^options must have exactly 3 values .*, got 4$"):
        cdl.candlestick(strided, h[::2], l[::2], c[::2], options=[1, 2, 3, 4])
    with pytest.raises(TypeError) as e:
        cdl.candlestick(o[:60], h[:60], l[:60], c[::2])
    assert str(e.value) == "The given array is not contiguous or is misaligned."


def test_all_arguments_by_keyword():
    o, h, l, c = cut(BARS, 0, 200)
    a, _ = cdl.candlestick(close=c, low=l, high=h, open=o, options=[10, 12, 5], forecast_type=None)
    b, _ = cdl.candlestick(o, h, l, c, [10, 12, 5])
    assert a == b


def test_pattern_records():
    out, _ = cdl.candlestick(*BARS)
    found = [e for e in out if e is not None]
    assert len(found) > 100, "the fixture market should show patterns"
    assert all(e is None or (isinstance(e, list) and e) for e in out)
    seen = set()
    for entry in found:
        for rec in entry:
            assert set(rec) == {"name", "full_name", "japanese_name", "bars", "forecast"}
            assert all(type(v) is str for v in rec.values())
            assert rec["bars"] in {"1", "2", "3", "4"} and rec["forecast"] in FORECASTS
            seen.add(rec["name"])
        # One-bar patterns first, then longer ones.
        lengths = [int(r["bars"]) for r in entry]
        assert lengths == sorted(lengths)
    assert len(seen) > 10


def test_known_pattern_record():
    # A long white bar that engulfs a black bar after a falling market.
    n = 60
    close = np.linspace(120.0, 100.0, n)
    open_ = close + 0.5
    high, low = open_ + 0.3, close - 0.3
    open_[-2], close[-2], high[-2], low[-2] = 100.6, 99.6, 100.7, 99.5
    open_[-1], close[-1], high[-1], low[-1] = 99.0, 103.0, 103.0, 99.0
    out, _ = cdl.candlestick(open_, high, low, close)
    recs = {r["name"]: r for r in out[-1]}
    assert recs["BullishEngulfing"] == {"name": "BullishEngulfing", "full_name": "Bullish Engulfing",
                                        "japanese_name": "Tsutsumi", "bars": "2", "forecast": "BullishReversal"}
    assert list(recs).index("BullishStrongLine") < list(recs).index("BullishEngulfing")
    only, _ = cdl.candlestick(open_, high, low, close, forecast_type=FT.BullishReversal)
    assert "BullishStrongLine" not in names(only[-1]) and "BullishEngulfing" in names(only[-1])


def test_forecast_filter_partitions_the_patterns():
    bars = cut(BARS, 0, 1500)
    everything, _ = cdl.candlestick(*bars)
    per_filter = {}
    for name in FORECASTS:
        out, _ = cdl.candlestick(*bars, forecast_type=getattr(FT, name))
        assert len(out) == len(everything)
        for entry in out:
            assert entry is None or all(r["forecast"] == name for r in entry)
        per_filter[name] = out
    for i, entry in enumerate(everything):
        union = sorted(n for name in FORECASTS for n in (names(per_filter[name][i]) or []))
        assert union == sorted(names(entry) or [])


# ---------------------------------------------------------------- continuation

def continue_in_chunks(bars, first, sizes, forecast=None, via_json=False, options=None):
    out, state = cdl.candlestick(*cut(bars, 0, first), options=options, forecast_type=forecast)
    pos = first
    for size in sizes:
        if via_json:
            state = cdl.CandlestickState.from_json(state.to_json())
        more = state.batch_indicator(*cut(bars, pos, pos + size), forecast_type=forecast)
        assert isinstance(more, list) and len(more) == len(cut(bars, pos, pos + size)[0])
        out += more
        pos += size
    assert pos == len(bars[0]), "the chunks cover the rest of the series"
    return out


@pytest.mark.parametrize("via_json", [False, True])
@pytest.mark.parametrize("first, sizes", [
    (35, [1] * 40 + [925]),
    (35, [7, 1, 300, 2, 655]),
    (36, [964]),
    (500, [1, 1, 1, 497]),
    (999, [1]),
])
def test_split_runs_match_one_call(first, sizes, via_json):
    bars = cut(BARS, 0, 1000)
    whole, _ = cdl.candlestick(*bars)
    assert continue_in_chunks(bars, first, sizes, via_json=via_json) == whole


@settings(max_examples=40, deadline=None)
@given(first=st.integers(8, 300), cuts=st.lists(st.integers(1, 120), max_size=6),
       options=st.sampled_from([[1, 1, 1], [3, 2, 1], [14, 20, 9], [30, 5, 2]]),
       forecast=st.sampled_from([None] + FORECASTS), via_json=st.booleans())
def test_split_anywhere_after_warm_up(first, cuts, options, forecast, via_json):
    bars = cut(BARS, 1000, 1600)
    first = max(first, cdl.min_data(options))
    sizes = [s for s in cuts]
    pos = first
    kept = []
    for s in sizes:
        if pos + s > 600:
            break
        kept.append(s)
        pos += s
    if pos < 600:
        kept.append(600 - pos)
    f = None if forecast is None else getattr(FT, forecast)
    whole, _ = cdl.candlestick(*bars, options=options, forecast_type=f)
    assert continue_in_chunks(bars, first, kept, forecast=f, via_json=via_json, options=options) == whole


def test_forecast_is_chosen_per_call():
    bars = cut(BARS, 0, 800)
    whole, _ = cdl.candlestick(*bars)
    _, state = cdl.candlestick(*cut(bars, 0, 400), forecast_type=FT.BearishReversal)
    assert state.batch_indicator(*cut(bars, 400)) == whole[400 - 34:]
    bear, _ = cdl.candlestick(*bars, forecast_type=FT.BearishReversal)
    _, state = cdl.candlestick(*cut(bars, 0, 400))
    assert state.batch_indicator(*cut(bars, 400), FT.BearishReversal) == bear[400 - 34:]


def test_batch_errors_leave_the_state_usable():
    bars = cut(BARS, 0, 300)
    whole, _ = cdl.candlestick(*bars)
    _, state = cdl.candlestick(*cut(bars, 0, 200))
    before = state.to_json()
    with pytest.raises(ValueError) as e:
        state.batch_indicator(*cut(bars, 200, 200))
    assert str(e.value) == NOT_ENOUGH
    o, h, l, c = cut(bars, 200, 210)
    with pytest.raises(ValueError) as e:
        state.batch_indicator(o, h, l, c[:9])
    assert str(e.value) == UNEVEN
    with pytest.raises(TypeError, match="^argument 'high': "):
        state.batch_indicator(o, [1.0], l, c)
    with pytest.raises(TypeError, match="^argument 'forecast_type': "):
        state.batch_indicator(o, h, l, c, 1)
    with pytest.raises(TypeError, match="^The given array is not contiguous or is misaligned.$"):
        state.batch_indicator(*cut(bars, 200, 220)[:3], bars[3][200:240:2])
    assert state.to_json() == before
    assert state.batch_indicator(*cut(bars, 200)) == whole[200 - 34:]


# ---------------------------------------------------------------- JSON state

def test_json_round_trip_gives_a_new_equal_state():
    _, state = cdl.candlestick(*cut(BARS, 0, 500))
    text = state.to_json()
    doc = json.loads(text)
    assert list(doc) == ["state", "open", "high", "low", "close"]
    assert list(doc["state"]) == ["ema_state", "pattern_test"]
    assert list(doc["state"]["ema_state"]) == ["ema", "multipliers", "ema_line", "ema_body"]
    assert list(doc["state"]["pattern_test"]["bars"]) == ["ring", "view", "index", "count"]
    assert all(len(doc[k]) == 5 for k in ("open", "high", "low", "close"))
    assert doc["close"] == BARS[3][495:500].tolist()
    restored = cdl.CandlestickState.from_json(text)
    assert restored is not state and restored.to_json() == text
    assert cdl.CandlestickState.from_json("  " + text + "\n\t").to_json() == text
    assert state.to_json() == text
    assert repr(state) == "CandlestickState(internal)"


def edited(text, edit):
    doc = json.loads(text)
    edit(doc)
    return json.dumps(doc)


STATE_TEXT = cdl.candlestick(*cut(BARS, 0, 200))[1].to_json()


@pytest.mark.parametrize("text, needle", [
    ("{}", "missing field `state`"),
    ("[]", "invalid length 0, expected struct IndicatorState with 5 elements"),
    ("null", "invalid type: null"),
    (STATE_TEXT + " x", "trailing characters"),
    (STATE_TEXT[:-1], "EOF"),
    # What a continuation relies on is checked on reading.
    (edited(STATE_TEXT, lambda d: d.update(open=d["open"][:4])), "invalid length 4, expected open with 5 elements"),
    (edited(STATE_TEXT, lambda d: d.update(close=d["close"] + [1.0])), "invalid length 6, expected close with 5 elements"),
    (edited(STATE_TEXT, lambda d: d.update(high=[])), "invalid length 0, expected high with 5 elements"),
    (edited(STATE_TEXT, lambda d: d["state"]["pattern_test"]["bars"].update(index=5)), "index below 5"),
    (edited(STATE_TEXT, lambda d: d["state"]["pattern_test"]["bars"].update(count=6)), "count at most 5"),
    (edited(STATE_TEXT, lambda d: d["state"]["pattern_test"]["bars"].update(view=[])),
     "invalid length 0, expected view array of length N"),
    (edited(STATE_TEXT, lambda d: d["state"]["pattern_test"]["bars"]["ring"][0].update(mandatory=2**32)), "u32"),
    (edited(STATE_TEXT, lambda d: d["state"]["ema_state"].update(extra=1)), "unknown field `extra`"),
    (edited(STATE_TEXT, lambda d: d["state"]["ema_state"].update(ema_body=None)), "invalid type: null"),
    ('{"state": ' + "[" * 200 + "]" * 200 + "}", "expected struct EmaState"),
    ('{"skipped": ' + "[" * 200 + "]" * 200 + "}", "recursion limit exceeded"),
])
def test_from_json_refuses_bad_states(text, needle):
    with pytest.raises(ValueError) as e:
        cdl.CandlestickState.from_json(text)
    assert str(e.value).startswith(CORRUPT)
    assert needle in str(e.value)


def test_from_json_argument():
    with pytest.raises(TypeError, match="^argument 'json_str': "):
        cdl.CandlestickState.from_json(b"{}")
    with pytest.raises(TypeError):
        cdl.CandlestickState.from_json()
    restored = cdl.CandlestickState.from_json(json_str=STATE_TEXT)
    assert restored.to_json() == STATE_TEXT


def test_state_has_no_constructor_and_persists_through_json_and_pickle():
    with pytest.raises(TypeError):
        cdl.CandlestickState()
    own = vars(cdl.CandlestickState)
    assert {"batch_indicator", "to_json", "from_json"} <= set(own)
    assert "__setstate__" not in own and "__getstate__" not in own
    _, state = cdl.candlestick(*cut(BARS, 0, 40))
    twins = [pickle.loads(pickle.dumps(state, p)) for p in range(2, pickle.HIGHEST_PROTOCOL + 1)]
    twins += [copy.copy(state), copy.deepcopy(state)]
    expected = state.batch_indicator(*cut(BARS, 40, 60))
    for twin in twins:
        assert type(twin) is cdl.CandlestickState and twin is not state
        assert twin.batch_indicator(*cut(BARS, 40, 60)) == expected
        assert twin.to_json() == state.to_json()
    # ForecastType values come back as the one value of their name.
    for name in FORECASTS:
        v = getattr(FT, name)
        assert pickle.loads(pickle.dumps(v, 2)) is v and copy.copy(v) is v and copy.deepcopy(v) is v
    # Their own reduce methods give the registered recipe: a pickler with a
    # dispatch table of its own (which skips copyreg) pickles them too.
    for obj in (state, FT.BullishReversal):
        assert obj.__reduce_ex__(2) == obj.__reduce__() == copyreg.dispatch_table[type(obj)](obj)
        buffer = io.BytesIO()
        pickler = pickle.Pickler(buffer, 2)
        pickler.dispatch_table = {}
        pickler.dump(obj)
        back = pickle.loads(buffer.getvalue())
        assert back is obj if obj is FT.BullishReversal else back.to_json() == state.to_json()


# ---------------------------------------------------------------- ForecastType

def test_forecast_type_values():
    for number, name in enumerate(FORECASTS):
        v = getattr(FT, name)
        assert v is getattr(FT, name)  # created once with the class
        assert type(v) is FT
        assert str(v) == name and v.value == name and repr(v) == "ForecastType." + name
        assert hash(v) == number
    assert FT.value.__doc__ == "Return the string name of this variant"
    with pytest.raises(TypeError):
        FT()
    with pytest.raises(AttributeError):
        FT.BullishReversal.value = "x"


def test_forecast_type_comparison():
    a, b = FT.BullishReversal, FT.BearishReversal
    assert a == FT.BullishReversal and not (a != FT.BullishReversal)
    assert a != b and not (a == b)
    assert (a == 1) is False and (a != 1) is True
    assert (a == "BullishReversal") is False
    assert {a: 1}[FT.BullishReversal] == 1
    for op in ("__lt__", "__le__", "__gt__", "__ge__"):
        assert getattr(a, op)(b) is NotImplemented
    with pytest.raises(TypeError):
        a < b  # noqa: B015
    with pytest.raises(TypeError):
        a >= b  # noqa: B015
