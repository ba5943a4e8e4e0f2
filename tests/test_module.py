"""The root module, the indicators module and what every submodule exposes."""
import copy
import importlib
import pickle
import sys

import numpy as np
import pytest

import kelvox

REGISTRATION_ORDER = (
    "ad adaptivemsw adosc adx adxr ao apo aroon aroonosc atr avgprice bbands bop candlestick ccfisher cci "
    "chaikinmf chandelierexit cmo cvi cybercycle dema di dm donchianchannel dpo dx ef elderray ema emv fisher "
    "fosc highpass hilberttransform hma homodynediscriminator ichimoku instantaneoustrendline kama "
    "keltnerchannel kvo linreg macd mama marketfi mass max md medprice mfi min mom msw natr nvi obv pivotpoint "
    "ppo psar pvi qstick roc rocr roofingfilter rsi sma smaenvelope stddev stoch stochrsi supersmoother "
    "supertrend tema tr trendmode trvi trima trix tsf typprice ultosc vhf vidya volatility vortex vosc vwap "
    "vwma wad wcprice wilders willr wma zlema"
).split()

LISTED = (
    "ad adaptivemsw adosc adx adxr ao apo aroon aroonosc atr avgprice bbands bop candlestick ccfisher cci "
    "chaikinmf cmo cvi cybercycle dema di dm donchianchannel dpo dx elderray ema emv fisher fosc highpass "
    "hilberttransform hma homodynediscriminator ichimoku instantaneoustrendline kama kvo linreg macd mama "
    "marketfi mass max md medprice mfi min mom msw natr nvi obv pivotpoint ppo psar pvi qstick roc rocr "
    "roofingfilter rsi sma smaenvelope stddev stoch stochrsi supersmoother supertrend tema tr trendmode trima "
    "trvi trix tsf typprice ultosc vhf vidya volatility vortex vosc vwap vwma wad wcprice wilders willr wma "
    "zlema"
).split()

NO_SIMD_BY_OPTIONS = set(
    "ad adaptivemsw ao avgprice bop emv homodynediscriminator instantaneoustrendline marketfi medprice nvi obv "
    "pvi tr typprice vwap wad wcprice pivotpoint".split())
INNER_CAPITALS = {"chandelierexit": "ChandelierExitState", "donchianchannel": "DonchianChannelState",
                  "elderray": "ElderRayState", "keltnerchannel": "KeltnerChannelState",
                  "smaenvelope": "SmaEnvelopeState"}

REGISTERED = list(kelvox.indicators.__all__)
# A module being added beyond the specified ones takes its place by the
# registration rule; the specified names keep theirs around it.
ADDED = [n for n in REGISTERED if n not in REGISTRATION_ORDER]
INDICATOR_MODULES = [n for n in REGISTERED if n != "candlestick"]
by_module = pytest.mark.parametrize("name", REGISTRATION_ORDER)
by_indicator_module = pytest.mark.parametrize("name", INDICATOR_MODULES)


def state_class_name(name):
    return INNER_CAPITALS.get(name, name.capitalize() + "State")


def test_tables_of_this_file():
    assert len(REGISTRATION_ORDER) == len(set(REGISTRATION_ORDER)) == 95
    assert len(LISTED) == 92
    assert REGISTRATION_ORDER[75:79] == ["trendmode", "trvi", "trima", "trix"]
    assert len(NO_SIMD_BY_OPTIONS) == 19


# ---------------------------------------------------------------- root module

def test_root_attributes():
    assert kelvox.__doc__ == "Python module for Kelvox"
    assert kelvox.__version__ == "0.1.10"
    assert kelvox.__author__ == "Kelvox Contributors"
    assert kelvox.__description__ == "Python bindings for Kelvox Technical Analysis Library"
    assert kelvox.__all__ == ["__version__", "__author__", "__description__", "indicators", "list_indicators"]
    own = [k for k in vars(kelvox) if k not in
           ("__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__", "__all__")]
    # Besides the listed names only the private reconstructor pickle names.
    assert own == kelvox.__all__ + ["_restore"]


def test_internal_error_is_not_an_attribute():
    assert not hasattr(kelvox, "InternalError")
    assert not hasattr(kelvox.indicators, "InternalError")
    for name in REGISTERED:
        assert not hasattr(getattr(kelvox.indicators, name), "InternalError")


def test_indicators_is_reached_only_as_an_attribute():
    from kelvox import indicators

    assert indicators is kelvox.indicators
    assert indicators.__name__ == "indicators"
    assert indicators.__doc__ is None
    with pytest.raises(ImportError):
        importlib.import_module("kelvox.indicators")
    with pytest.raises(ImportError):
        importlib.import_module("kelvox.indicators.sma")
    assert not any(k == "indicators" or k.startswith("kelvox.") for k in sys.modules)


# ---------------------------------------------------------------- list_indicators

def test_list_indicators():
    names = kelvox.list_indicators()
    specified = [n for n in names if n not in ADDED]
    assert specified == LISTED
    assert len(specified) == 92 and len(set(names)) == len(names)
    assert specified[72:76] == ["trendmode", "trima", "trvi", "trix"]
    assert set(names) <= set(REGISTERED)
    for missing in ("chandelierexit", "ef", "keltnerchannel"):
        assert missing not in names
    assert all(type(n) is str for n in names)


def test_list_indicators_is_fresh_every_call():
    first = kelvox.list_indicators()
    second = kelvox.list_indicators()
    assert first == second and first is not second
    kept = list(first)
    first.clear()
    first.append("x")
    assert kelvox.list_indicators() == kept


@pytest.mark.parametrize("args,kwargs", [((1,), {}), ((None,), {}), ((), {"x": 1}), (([],), {})])
def test_list_indicators_takes_no_arguments(args, kwargs):
    with pytest.raises(TypeError):
        kelvox.list_indicators(*args, **kwargs)


def test_list_indicators_signature():
    assert kelvox.list_indicators.__name__ == "list_indicators"
    assert kelvox.list_indicators.__text_signature__ == "()"
    assert kelvox.list_indicators.__doc__ == "List all available indicators"


# ---------------------------------------------------------------- registry

def order_key(name):
    return "trendmode~" if name == "trvi" else name


def test_registered_modules_follow_the_registration_order():
    """Alphabetical, trvi directly after trendmode: a module registered from
    its own folder takes its place by that rule."""
    assert REGISTERED == sorted(REGISTERED, key=order_key)
    assert len(set(REGISTERED)) == len(REGISTERED)
    modules = [k for k, v in vars(kelvox.indicators).items() if type(v) is type(kelvox)]
    assert modules == REGISTERED


def test_every_module_registered():
    assert [n for n in REGISTERED if n in REGISTRATION_ORDER] == REGISTRATION_ORDER
    assert REGISTRATION_ORDER == sorted(REGISTRATION_ORDER, key=order_key)
    assert set(LISTED) == set(REGISTRATION_ORDER) - {"chandelierexit", "ef", "keltnerchannel"}


@by_module
def test_submodule_name_and_all(name):
    mod = getattr(kelvox.indicators, name)
    assert mod.__name__ == name
    assert mod.__doc__ is None
    if name == "candlestick":
        expected = ["candlestick", "min_data", "info", "CandlestickState", "ForecastType"]
    else:
        expected = ["indicator", "info", "min_data"]
        if name != "pivotpoint":
            expected.append("simd_by_assets")
        if name not in NO_SIMD_BY_OPTIONS:
            expected.append("simd_by_options")
        expected.append(state_class_name(name))
    assert mod.__all__ == expected
    own = [k for k in vars(mod) if not (k.startswith("__") and k.endswith("__"))]
    assert own == expected
    for attr in expected[:-1] if name != "candlestick" else expected[:3]:
        assert getattr(mod, attr).__name__ == attr


@by_indicator_module
def test_function_signatures(name):
    mod = getattr(kelvox.indicators, name)
    assert mod.indicator.__text_signature__ == "(inputs, options, optional_outputs=None)"
    assert mod.info.__text_signature__ == "()"
    assert mod.min_data.__text_signature__ == "(options)"
    cls = getattr(mod, state_class_name(name))
    assert cls.batch_indicator.__text_signature__ == "($self, inputs, optional_outputs=None)"
    assert cls.__getstate__.__text_signature__ == "($self)"
    assert cls.__setstate__.__text_signature__ == "($self, state)"


# An indicator docstring that states the native signature gives it in the
# library's C++ types, as its second paragraph, with the module's counts.
@by_indicator_module
def test_native_signature_line(name):
    mod = getattr(kelvox.indicators, name)
    info = mod.info()
    paragraphs = (mod.indicator.__doc__ or "").split("\n\n")
    stated = [i for i, p in enumerate(paragraphs) if "Native signature" in p]
    if name in ("sma", "ema"):
        assert stated == [1]
    for i in stated:
        assert paragraphs[i] == (
            "Native signature: indicator(const std::array<std::span<const double>, "
            f"{len(info['inputs'])}>& inputs, std::span<const double, {len(info['options'])}> options, "
            "std::optional<std::vector<bool>> optional_outputs)")


@by_indicator_module
def test_state_classes_cannot_be_instantiated(name):
    cls = getattr(getattr(kelvox.indicators, name), state_class_name(name))
    assert cls.__name__ == state_class_name(name)
    with pytest.raises(TypeError):
        cls()
    with pytest.raises(TypeError):
        cls.__new__(cls)
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


def pickle_round_trip_in_a_worker(saved_states):
    """Runs in another process: the states continue there and come back."""
    out = []
    for state in pickle.loads(saved_states):
        more = np.linspace(10.0, 12.0, 5)
        out.append((state.batch_indicator([more]), state))
    return pickle.dumps(out)


def test_states_travel_between_processes():
    """States shipped to a worker process continue there as here, and come
    back to continue again."""
    import concurrent.futures
    import multiprocessing

    x = np.cumsum(np.random.default_rng(4).normal(size=60)) + 100.0
    _, sma_state = kelvox.indicators.sma.indicator([x], [5.0])
    _, lane_states = kelvox.indicators.ema.simd_by_assets([[x], [x[:30]]], [4.0])
    states = [sma_state, *lane_states]
    here = [copy.deepcopy(s) for s in states]
    ctx = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(1, mp_context=ctx) as pool:
        back = pickle.loads(pool.submit(pickle_round_trip_in_a_worker, pickle.dumps(states)).result(timeout=120))
    more = np.linspace(10.0, 12.0, 5)
    for (outs, returned), local in zip(back, here):
        expected = local.batch_indicator([more])
        assert [o.tobytes() for o in outs] == [o.tobytes() for o in expected]
        assert returned.__getstate__() == local.__getstate__()


def test_pickling_keeps_the_module_surface():
    """One private reconstructor on the root module; the listed names, the
    submodules' absence from sys.modules and the classes stay as they were."""
    import sys

    assert kelvox.__all__ == ["__version__", "__author__", "__description__", "indicators", "list_indicators"]
    assert "_restore" not in kelvox.__all__ and callable(kelvox._restore)
    assert not any(name.startswith("kelvox.") for name in sys.modules)
    with pytest.raises(ImportError):
        __import__("kelvox.indicators")
    # The reduce methods a state class defines are names every object has.
    cls = kelvox.indicators.sma.SmaState
    assert set(dir(cls)) - set(dir(object)) == {"__module__", "__setstate__", "batch_indicator", "get_info"}
    # What pickle stores names nothing but kelvox._restore.
    _, state = kelvox.indicators.wcprice.indicator([np.array([3.0, 4.0])] * 3, [])
    assert pickle.loads(pickle.dumps(state, 0)).__getstate__() == {"inner": "null"}
    # Hostile data is refused like any other state or argument.
    for args, exc in [(("sma", {"inner": "{"}), RuntimeError), (("sma", {"inner": '{"period":0}'}), RuntimeError),
                      (("sma", {}), ValueError), (("sma", 5), TypeError), (("nope", {}), ValueError),
                      ((1, {}), TypeError), (("candlestick", "[]"), ValueError),
                      (("candlestick.ForecastType", "Sideways?"), ValueError)]:
        with pytest.raises(exc):
            kelvox._restore(*args)
    with pytest.raises(TypeError):
        kelvox._restore("sma")


# ---------------------------------------------------------------- info()

INFO_KEYS = ["name", "full_name", "indicator_type", "inputs", "options", "outputs", "optional_outputs",
             "display_groups"]
GROUP_KEYS = ["id", "label", "display_type", "outputs", "offset"]
TYPES = {"Trend", "Momentum", "Volume", "Volatility", "Price", "Cycle", "CandleStick", "Math"}
DISPLAY_TYPES = {"Overlay", "Indicator", "Volume", "Price"}


@by_module
def test_info_dict_form(name):
    info = getattr(kelvox.indicators, name).info()
    assert list(info) == INFO_KEYS
    assert info["name"] == name
    assert isinstance(info["full_name"], str) and info["full_name"]
    assert info["indicator_type"] in TYPES
    for key in ("inputs", "options", "outputs", "optional_outputs"):
        assert type(info[key]) is list and all(type(x) is str for x in info[key])
    assert info["display_groups"], "at least one group"
    names = set(info["outputs"]) | set(info["optional_outputs"])
    for group in info["display_groups"]:
        assert list(group) == GROUP_KEYS
        assert group["display_type"] in DISPLAY_TYPES
        assert set(group["outputs"]) <= names
        assert group["offset"] is None or (name == "ichimoku" and group["offset"] in ("+long_period", "-long_period"))


@by_module
def test_info_builds_fresh_objects(name):
    info = getattr(kelvox.indicators, name).info
    first, second = info(), info()
    assert first == second and first is not second
    for key in ("inputs", "options", "outputs", "optional_outputs", "display_groups"):
        assert first[key] is not second[key]
    for g1, g2 in zip(first["display_groups"], second["display_groups"]):
        assert g1 is not g2 and g1["outputs"] is not g2["outputs"]
    snapshot = info()
    first["inputs"].append("x")
    first["display_groups"][0]["outputs"].clear()
    first["display_groups"].append({})
    first["name"] = "changed"
    assert info() == snapshot == second


@by_module
def test_info_takes_no_arguments(name):
    with pytest.raises(TypeError):
        getattr(kelvox.indicators, name).info(1)


def test_reimport_reuses_one_time_objects():
    """Running the module's execution slot again builds a fresh module tree
    around the same per-process type objects."""
    import importlib
    import sys

    import numpy as np

    first = sys.modules.pop("kelvox")
    try:
        again = importlib.import_module("kelvox")
        assert again is not first
        assert again.__all__ == first.__all__
        assert again.indicators.__all__ == first.indicators.__all__
        _, s1 = first.indicators.sma.indicator([np.arange(5.0)], [2.0])
        _, s2 = again.indicators.sma.indicator([np.arange(5.0)], [2.0])
        assert type(s1) is type(s2)
    finally:
        sys.modules["kelvox"] = first
