// The candlestick submodule, written by hand: its one function takes the four
// price series as separate arguments and returns pattern records, its state
// persists through to_json/from_json, and ForecastType narrows the search.
#include <array>
#include <optional>
#include <string>

#include "indicators/candlestick/candlestick.hpp"
#include "indicators/candlestick/candlestick_doc.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::candlestick {

namespace py_candlestick {

using python::check;
using python::fmt;
using python::propagate;
using python::raise_value;
using python::Ref;
using python::to_pystr;
using python::binder::fastcall;
using python::binder::signed_doc;

using StateType = python::binder::StateType<IndicatorState>;
using Exclusive = python::binder::Exclusive<IndicatorState>;
using Shared = python::binder::Shared<IndicatorState>;

// Layout of a ForecastType value: the object header plus the forecast's number. convert_forecast
// casts the number back to ForecastType, and forecast_hash returns it as the hash.
struct ForecastObj {
    PyObject_HEAD
    std::uint8_t number;
};

// Created once per process.
inline PyTypeObject* forecast_type = nullptr;
// Indexed by forecast number and filled by make_forecast_type. forecast_named hands out new
// references to these entries, so each name always maps to the same object.
inline std::array<PyObject*, candle_indicators::types::forecast_count> forecast_values{};

inline std::optional<ForecastType> convert_forecast(PyObject* obj) {
    // A missing argument or None means no filter. Any object that is not an instance of the
    // ForecastType class goes to cannot_convert.
    if (!obj || obj == Py_None) return std::nullopt;
    if (!PyObject_TypeCheck(obj, forecast_type)) python::cannot_convert("forecast_type", obj, "ForecastType");
    return static_cast<ForecastType>(reinterpret_cast<ForecastObj*>(obj)->number);
}

// None or a sequence of numbers; the count is checked by resolve_options.
inline std::optional<std::vector<double>> convert_options(PyObject* obj) {
    // A missing argument or None yields nullopt, which resolve_options turns into the defaults.
    if (!obj || obj == Py_None) return std::nullopt;
    return python::convert_doubles(obj, "options");
}

// The four price arrays, each with a reference of its own, and their views
// once settled.
struct Prices {
    // These owning references keep the converted arrays alive while the options and the forecast
    // are converted afterwards.
    std::array<Ref, 4> arrays{};
    std::array<python::ArrayView, 4> views{};
};

inline constexpr const char* price_names[] = {"open", "high", "low", "close"};

inline Prices convert_prices(PyObject* const* a) {
    Prices p;
    // Py_NewRef gives each Ref its own reference to the array that convert_array returned.
    for (std::size_t i = 0; i < 4; ++i)
        p.arrays[i] = Ref(Py_NewRef(reinterpret_cast<PyObject*>(python::convert_array(a[i], price_names[i]))));
    return p;
}

// The prices as they are after the last conversion (an option's __float__
// can retype or replace a price array's buffer in place): the conversion
// error of a call given them, else their views.
inline void settle_prices(Prices& p) {
    // Must run after every other argument conversion, as candlestick_fn and batch_indicator do:
    // the computation reads only the views taken here.
    for (std::size_t i = 0; i < 4; ++i)
        p.views[i] = python::settle_array(reinterpret_cast<PyArrayObject*>(p.arrays[i].get()), price_names[i]);
}

inline std::array<common::Slice, 4> price_slices(const Prices& p) {
    std::array<common::Slice, 4> s;
    // The slices read through the views, so they must not outlive p.
    for (std::size_t i = 0; i < 4; ++i) s[i] = python::as_slice(p.views[i]);
    return s;
}

// Turns a computation error into the module's message and raises it through raise_value, the same
// path the argument checks use.
[[noreturn]] inline void raise_computation(IndicatorError e) { raise_value(std::string(error_message(e))); }

// ------------------------------------------------------------------ results

// One record per pattern, made once; each result gets a copy (copying a
// small dict is much cheaper than filling a new one).
struct RecordStrings {
    // The five dictionary keys, interned once and shared by every template.
    PyObject* keys[5] = {};
    // For each pattern index, its five values in the same order as keys.
    std::array<std::array<PyObject*, 5>, candle_indicators::candle_patterns::pattern_count> values{};
    // One finished dict per pattern index, which pattern_record copies.
    std::array<PyObject*, candle_indicators::candle_patterns::pattern_count> templates{};
    bool ready = false;
};

inline RecordStrings& record_strings() {
    static RecordStrings r;
    // ready is set only after everything is built. If a step fails partway, the null checks below
    // let the next call reuse the strings and dicts already made instead of creating them again.
    if (r.ready) return r;
    static constexpr const char* keys[] = {"name", "full_name", "japanese_name", "bars", "forecast"};
    for (std::size_t k = 0; k < 5; ++k)
        if (!r.keys[k]) r.keys[k] = check(PyUnicode_InternFromString(keys[k]));
    for (std::size_t i = 0; i < candle_indicators::candle_patterns::pattern_count; ++i) {
        const auto p = static_cast<CandlePattern>(i);
        const auto& info = candle_indicators::candle_patterns::get_info(p);
        auto& v = r.values[i];
        if (!v[0]) v[0] = to_pystr(candle_indicators::candle_patterns::name(p));
        if (!v[1]) v[1] = to_pystr(info.full_name);
        if (!v[2]) v[2] = to_pystr(info.japanese_name);
        // The bar count is stored as its decimal string, so every record value is a str.
        if (!v[3]) v[3] = to_pystr(std::to_string(info.bars));
        if (!v[4]) v[4] = to_pystr(candle_indicators::types::forecast_name(info.forecast));
        if (!r.templates[i]) {
            // The dict is held by a Ref, so a failed PyDict_SetItem frees it. release() then moves
            // ownership into the template table.
            Ref d(check(PyDict_New()));
            for (std::size_t k = 0; k < 5; ++k)
                if (PyDict_SetItem(d.get(), r.keys[k], v[k]) < 0) propagate();
            r.templates[i] = d.release();
        }
    }
    r.ready = true;
    return r;
}

inline PyObject* pattern_record(const RecordStrings& rs, CandlePattern p) {
    // Each call returns a fresh copy, so a caller that edits its dict cannot change the template
    // shared by later results.
    return check(PyDict_Copy(rs.templates[static_cast<std::size_t>(p)]));
}

// Holds the cyclic collector off while a result is built: the lists made
// here cannot form cycles, and a million of them would otherwise trigger
// collections over the growing young generation again and again.
class CollectorPause {
public:
    // PyGC_Disable returns the previous state, 1 when the collector was on. The destructor
    // re-enables it only in that case, so a collector the user had switched off stays off.
    CollectorPause() : was_enabled_(PyGC_Disable() == 1) {}
    ~CollectorPause() {
        if (was_enabled_) PyGC_Enable();
    }
    CollectorPause(const CollectorPause&) = delete;
    CollectorPause& operator=(const CollectorPause&) = delete;

private:
    bool was_enabled_;
};

// One element per bar: None, or the list of the bar's pattern records.
inline PyObject* pattern_list(const Entries& entries) {
    // Fetched before the pause starts, so the first call's template building runs with the
    // collector unchanged.
    const RecordStrings& rs = record_strings();
    CollectorPause pause;
    // Slots of a new list start empty. If a pattern_record call fails, the Ref frees the partly
    // filled list.
    Ref list(check(PyList_New(static_cast<Py_ssize_t>(entries.size()))));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        PyObject* item;
        if (!entries[i]) {
            // A new reference is needed because PyList_SET_ITEM steals the item's reference.
            item = Py_NewRef(Py_None);
        } else {
            const auto& found = *entries[i];
            Ref inner(check(PyList_New(static_cast<Py_ssize_t>(found.size()))));
            for (std::size_t k = 0; k < found.size(); ++k)
                PyList_SET_ITEM(inner.get(), static_cast<Py_ssize_t>(k), pattern_record(rs, found[k]));
            item = inner.release();
        }
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item);
    }
    return list.release();
}

// ------------------------------------------------------------------ state class

inline PyObject* state_repr(PyObject* self) {
    return python::guarded([&]() -> PyObject* {
        Shared b(StateType::object(self));
        // The text is fixed and shows none of the state's contents.
        return check(PyUnicode_FromString("CandlestickState(internal)"));
    });
}

inline PyObject* batch_indicator(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return python::guarded([&]() -> PyObject* {
        static const char* const names[] = {"open", "high", "low", "close", "forecast_type"};
        PyObject* a[5];
        // Five parameter names, of which the first four are required. A missing forecast_type
        // arrives as null, which convert_forecast treats as no filter.
        python::bind_args({"batch_indicator", names, 5, 4}, args, nargs, kwnames, a);
        auto* o = StateType::object(self);
        // An exclusive hold for the whole call, because batch_indicator changes the state. It is
        // taken before any conversion runs user code.
        Exclusive b(o);
        Prices p = convert_prices(a);
        const auto forecast = convert_forecast(a[4]);
        settle_prices(p);
        const auto s = price_slices(p);
        auto r = o->state().batch_indicator(s[0], s[1], s[2], s[3], forecast);
        // The early errors return before the state changes, so the object stays usable after the
        // raise.
        if (!r) raise_computation(r.error());
        return pattern_list(r.value());
    });
}

inline PyObject* state_to_json(PyObject* self, PyObject*) {
    return python::guarded([&]() -> PyObject* {
        auto* o = StateType::object(self);
        // A shared hold is enough, since serialising only reads the state.
        Shared b(o);
        return to_pystr(python::binder::state_text([&] { return to_json(o->state()); }, "Serialization error: {}"));
    });
}

inline PyObject* state_from_json(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return python::guarded([&]() -> PyObject* {
        static const char* const names[] = {"json_str"};
        PyObject* a[1];
        python::bind_args({"from_json", names, 1, 1}, args, nargs, kwnames, a);
        // The reader also checks what a continuation relies on (history
        // lengths, window index and count).
        auto r = from_json(python::convert_str(a[0], "json_str"));
        // Index 1 holds the reader's message. It is prefixed with the same words error_message
        // uses for InvalidIndicatorState.
        if (r.index() == 1) raise_value(fmt("Invalid or corrupted indicator state: {}", {std::get<1>(r)}));
        return StateType::wrap(std::move(std::get<0>(r)));
    });
}

// A state from its JSON text, refused as from_json refuses it (pickle and copy).
inline PyObject* restored_state(PyObject* text) {
    // Used in register_module as the pickle restore function, fed the text that state_to_json
    // produced.
    return python::guarded([&]() -> PyObject* {
        auto r = from_json(python::convert_str(text, "json_str"));
        if (r.index() == 1) raise_value(fmt("Invalid or corrupted indicator state: {}", {std::get<1>(r)}));
        return StateType::wrap(std::move(std::get<0>(r)));
    });
}

inline PyTypeObject* make_state_type() {
    // The doc strings are static, so the c_str() pointers stored in methods stay valid for the
    // life of the type.
    static const std::string batch_doc =
        signed_doc("batch_indicator($self, open, high, low, close, forecast_type=None)", docs::batch_indicator);
    static const std::string to_json_doc =
        signed_doc("to_json($self)", "Serialise the state to a JSON string for persistence.");
    static const std::string from_json_doc = signed_doc("from_json($cls, json_str)", docs::from_json);
    static PyMethodDef methods[] = {
        {"batch_indicator", fastcall(batch_indicator), METH_FASTCALL | METH_KEYWORDS, batch_doc.c_str()},
        {"to_json", state_to_json, METH_NOARGS, to_json_doc.c_str()},
        {"from_json", fastcall(state_from_json), METH_FASTCALL | METH_KEYWORDS | METH_CLASS, from_json_doc.c_str()},
        {nullptr, nullptr, 0, nullptr},
    };
    return StateType::create("kelvox.indicators.candlestick.CandlestickState", methods, state_repr,
                             docs::candlestick_state);
}

// ------------------------------------------------------------------ ForecastType

inline std::string_view forecast_name_of(PyObject* self) {
    return candle_indicators::types::forecast_name(
        static_cast<ForecastType>(reinterpret_cast<ForecastObj*>(self)->number));
}

inline void forecast_dealloc(PyObject* self) {
    PyTypeObject* tp = Py_TYPE(self);
    // The type pointer is read first because the object is freed before the reference it holds on
    // its heap type is dropped.
    PyObject_Free(self);
    Py_DECREF(tp);
}

inline PyObject* forecast_str(PyObject* self) {
    return python::guarded([&]() -> PyObject* { return to_pystr(forecast_name_of(self)); });
}

inline PyObject* forecast_repr(PyObject* self) {
    return python::guarded([&]() -> PyObject* { return to_pystr("ForecastType." + std::string(forecast_name_of(self))); });
}

// Equal values have equal numbers, so this hash agrees with ==. Numbers run from 0 up, so the hash
// is never -1, the value CPython reserves for an error.
inline Py_hash_t forecast_hash(PyObject* self) { return reinterpret_cast<ForecastObj*>(self)->number; }

// The value attribute returns the same string as str().
inline PyObject* forecast_value(PyObject* self, void*) { return forecast_str(self); }

inline PyObject* forecast_richcompare(PyObject* a, PyObject* b, int op) {
    if (op == Py_EQ) {
        // Comparing with any other type returns NotImplemented, so Python falls back to its
        // default for ==, which is identity.
        if (!PyObject_TypeCheck(a, forecast_type) || !PyObject_TypeCheck(b, forecast_type)) Py_RETURN_NOTIMPLEMENTED;
        return PyBool_FromLong(reinterpret_cast<ForecastObj*>(a)->number ==
                               reinterpret_cast<ForecastObj*>(b)->number);
    }
    // != is derived from == so the two can never disagree. Ordering operators return
    // NotImplemented, which Python turns into a TypeError.
    if (op == Py_NE) {
        // The negation of == as Python resolves it (identity for other types).
        PyObject* eq = PyObject_RichCompare(a, b, Py_EQ);
        if (!eq) return nullptr;
        const int t = PyObject_IsTrue(eq);
        Py_DECREF(eq);
        if (t < 0) return nullptr;
        return PyBool_FromLong(!t);
    }
    Py_RETURN_NOTIMPLEMENTED;
}

// The one value of that name (pickle and copy); the name is what a value saves.
inline PyObject* forecast_named(PyObject* name) {
    return python::guarded([&]() -> PyObject* {
        // A linear search over the forecast names. It returns the existing object, so a value
        // keeps its identity through pickle and copy.
        const std::string_view n = python::convert_str(name, "name");
        for (std::size_t i = 0; i < forecast_values.size(); ++i)
            if (candle_indicators::types::forecast_name(static_cast<ForecastType>(i)) == n)
                return Py_NewRef(forecast_values[i]);
        raise_value(fmt("no ForecastType named '{}'", {std::string(n)}));
    });
}

inline PyTypeObject* make_forecast_type() {
    // Later calls return the cached type. register_module calls this twice, and the second call
    // gets the same type the submodule holds.
    if (forecast_type) return forecast_type;
    static PyGetSetDef getset[] = {
        {"value", forecast_value, nullptr, "Return the string name of this variant", nullptr},
        {nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    // No tp_new slot is given, and DISALLOW_INSTANTIATION stops Python code from calling
    // ForecastType(). The values created below are the only ones.
    static PyType_Slot slots[] = {
        {Py_tp_dealloc, reinterpret_cast<void*>(forecast_dealloc)},
        {Py_tp_repr, reinterpret_cast<void*>(forecast_repr)},
        {Py_tp_str, reinterpret_cast<void*>(forecast_str)},
        {Py_tp_hash, reinterpret_cast<void*>(forecast_hash)},
        {Py_tp_richcompare, reinterpret_cast<void*>(forecast_richcompare)},
        {Py_tp_getset, getset},
        {Py_tp_doc, const_cast<char*>(docs::forecast_type)},
        {0, nullptr},
    };
    static PyType_Spec spec = {"kelvox.indicators.candlestick.ForecastType", static_cast<int>(sizeof(ForecastObj)), 0,
                               Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, slots};
    Ref t(PyType_FromSpec(&spec));
    if (!t) return nullptr;
    auto* tp = reinterpret_cast<PyTypeObject*>(t.get());
    // The six values exist once, as class attributes, from the class's creation on.
    for (std::size_t i = 0; i < forecast_values.size(); ++i) {
        ForecastObj* v = PyObject_New(ForecastObj, tp);
        if (!v) return nullptr;
        v->number = static_cast<std::uint8_t>(i);
        Ref value(reinterpret_cast<PyObject*>(v));
        const auto name = std::string(candle_indicators::types::forecast_name(static_cast<ForecastType>(i)));
        // Each value is set as a class attribute under its forecast name.
        if (PyObject_SetAttrString(t.get(), name.c_str(), value.get()) < 0) return nullptr;
        forecast_values[i] = value.release();  // kept for the life of the process
    }
    // Stored only after every value is attached, so a failed build leaves forecast_type null and a
    // later call builds the type again.
    forecast_type = reinterpret_cast<PyTypeObject*>(t.release());
    return forecast_type;
}

// ------------------------------------------------------------------ functions

}  // namespace py_candlestick

// None gives the defaults; otherwise exactly three numbers.
inline Options resolve_options(const std::optional<std::vector<double>>& given) {
    if (!given) return default_options;
    // Any count other than three is refused with a message giving the count that was received.
    if (given->size() != option_count)
        python::raise_value(python::fmt(
            "options must have exactly {} values [candle_period, trend_period, trend_signal_period], got {}",
            {python::str(option_count), python::str(given->size())}));
    return {(*given)[0], (*given)[1], (*given)[2]};
}

namespace py_candlestick {

inline PyObject* candlestick_fn(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return python::guarded([&]() -> PyObject* {
        static const char* const names[] = {"open", "high", "low", "close", "options", "forecast_type"};
        PyObject* a[6];
        python::bind_args({"candlestick", names, 6, 4}, args, nargs, kwnames, a);
        Prices p = convert_prices(a);
        // Options and the forecast are converted before the prices settle, because an option's
        // __float__ can change a price array in place.
        const auto given = convert_options(a[4]);
        const auto forecast = convert_forecast(a[5]);
        settle_prices(p);
        // The count check runs after all conversions, so conversion errors are reported first.
        const Options options = resolve_options(given);
        const auto s = price_slices(p);
        auto r = indicator(s[0], s[1], s[2], s[3], options, forecast);
        if (!r) raise_computation(r.error());
        Output& out = r.value();
        // Both results sit in Refs until PyTuple_Pack takes its own references; the Refs then drop
        // theirs.
        Ref list(pattern_list(out.entries));
        Ref state(StateType::wrap(std::move(out.state)));
        return check(PyTuple_Pack(2, list.get(), state.get()));
    });
}

inline PyObject* min_data_fn(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return python::guarded([&]() -> PyObject* {
        static const char* const names[] = {"options"};
        PyObject* a[1];
        python::bind_args({"min_data", names, 1, 0}, args, nargs, kwnames, a);
        // The same option resolution as candlestick(): None gives the defaults. No range check is
        // done, so options below 1 still return a number.
        const Options options = resolve_options(convert_options(a[0]));
        return python::to_pyint(min_data(options));
    });
}

inline PyObject* info_fn(PyObject*, PyObject*) {
    return python::guarded([&]() -> PyObject* { return python::info_to_pydict(info()); });
}

inline int register_module(PyObject* parent) {
    static const std::string candlestick_doc =
        signed_doc("candlestick(open, high, low, close, options=None, forecast_type=None)", docs::candlestick);
    static const std::string min_data_doc = signed_doc("min_data(options=None)", docs::min_data);
    static const std::string info_doc = signed_doc("info()", "Return indicator metadata as a dict.");
    static PyMethodDef defs[] = {
        {"candlestick", fastcall(candlestick_fn), METH_FASTCALL | METH_KEYWORDS, candlestick_doc.c_str()},
        {"min_data", fastcall(min_data_fn), METH_FASTCALL | METH_KEYWORDS, min_data_doc.c_str()},
        {"info", info_fn, METH_NOARGS, info_doc.c_str()},
    };
    Ref m = python::binder::new_submodule("candlestick", defs);
    if (!m) return -1;
    if (python::binder::add_type(m.get(), "CandlestickState", make_state_type()) < 0) return -1;
    if (python::binder::add_type(m.get(), "ForecastType", make_forecast_type()) < 0) return -1;
    // A state pickles as its JSON text and is rebuilt through restored_state, so an unpickled
    // state passes the same checks as from_json.
    python::register_picklable(make_state_type(), "candlestick", [](PyObject* self) { return state_to_json(self, nullptr); },
                               restored_state);
    // A ForecastType pickles as its name and is rebuilt through forecast_named.
    python::register_picklable(make_forecast_type(), "candlestick.ForecastType", forecast_str, forecast_named);
    return python::add_to_module(parent, "candlestick", m.release());
}

}  // namespace py_candlestick

// Exported entry point that attaches the candlestick submodule to the parent module.
int register_candlestick_module(PyObject* parent) { return py_candlestick::register_module(parent); }
KELVOX_REGISTER_MODULE(candlestick, register_candlestick_module)

}  // namespace kelvox::indicators::candlestick
