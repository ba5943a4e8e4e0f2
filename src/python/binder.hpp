// One generic template turns an indicator's description into its submodule:
// functions with text signatures, the state class, argument checks in the
// module's order and messages in the module's wording.
//
// A description states only what is the module's own: its info record (the
// counts of inputs and options are read from it), its option facts
// (`Options`, core/options.hpp: min_data and a range test of its own come
// from there), its wording and the flags where it differs from Defaults, and
// its docstrings (long ones from the module's <name>_doc.hpp; texts several
// modules share from python/docs.hpp, filled in with the module's facts):
//
//   struct Binding : binder::FirstWording {
//       static constexpr std::string_view ins[] = {"real"}, opts[] = {"period"}, outs[] = {"sma"};
//       static constexpr types::DisplayGroup groups[] = {{"sma", "SMA", outs, "", types::DisplayType::Overlay}};
//       static constexpr types::IndicatorInfo info{"sma", "Simple Moving Average", ins, opts, outs, {}, groups,
//                                                  types::IndicatorType::Trend};
//       using Options = sma::Options;
//       static constexpr const char* indicator_doc = docs::indicator;
//   };
//   KELVOX_BIND_MODULE(sma, Binding)
//
// KELVOX_BIND_MODULE finds the rest by the names every indicator uses:
// name::IndicatorState, name::indicator, name::min_data(options),
// by_asset::name::indicator_by_assets<N> and by_option::name::indicator_by_options<N>.
// A description defines min_data or by_assets itself where its module has no
// such function. The module name is the macro's; the state class is the
// capitalised name followed by "State" and the first-wording label the name
// in capitals, unless the description sets `state_class` or `label`.
//
// The pieces Module is built from (docstrings, state objects and their
// borrows, state types, state texts, registration) serve hand-written
// bindings too.
#pragma once
#include <algorithm>
#include <cctype>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "python/docs.hpp"
#include "python/py.hpp"

namespace kelvox::python::binder {

enum class Wording { First, Second };

// How `indicator` reports an IndicatorError.
enum class IndicatorErrors {
    ByWording,      // first wording: RuntimeError "<LABEL> calculation error: {}"; second: "Indicator calculation failed: {}"
    CalcValueError  // ValueError "Calculation error: {}" with the display text
};

enum class Order { InputsFirst, OptionsFirst };

// min_data: a value, or "give me at least `need` options".
struct MinData {
    math::MinLen value = 0;
    std::size_t need = 0;  // nonzero: too few options
};
inline MinData need_options(std::size_t n) { return MinData{0, n}; }
inline MinData min_len(math::MinLen v) { return MinData{v, 0}; }
// The minimum length from `f(options)`, which reads the first `reads` options;
// a shorter list names the count it needs.
template <std::size_t reads, class F>
MinData reading_options(std::span<const double> options, F&& f) {
    if (options.size() < reads) return need_options(reads);
    return min_len(f(options));
}

using common::LaneResults;

// What a description may set. Besides these: `info` (required), `Options`
// (the module's option facts, where it has options), and where the module
// needs them `min_data` and `by_assets`.
struct Defaults {
    static constexpr Wording wording = Wording::Second;
    // Empty: derived from the module name ("SMA", "SmaState").
    static constexpr std::string_view label = "";
    static constexpr std::string_view state_class = "";
    static constexpr Order order = Order::InputsFirst;
    static constexpr IndicatorErrors indicator_errors = IndicatorErrors::ByWording;
    // Option-count message of `indicator` when it is not the common one.
    static constexpr std::string_view indicator_count_message = "";
    // min_data: whether it checks the option count, and the message it uses.
    static constexpr bool min_data_counts = false;
    static constexpr std::string_view min_data_count_message = "";
    static constexpr bool has_assets = true;
    static constexpr bool has_options = true;
    static constexpr bool assets_outputs_required = false;
    // Class docstring: nullptr for none.
    static constexpr const char* class_doc = nullptr;
    // What the state's get_info() returns; nullptr: no such method.
    static constexpr const char* get_info = nullptr;
    static constexpr bool repr = false;
    // Whether the indicator docstring carries the native-signature line (the
    // binder writes it after the summary paragraph, from the counts).
    static constexpr bool native_signature = false;
    // Docstring bodies (after the signature lines); the one-line ones of info,
    // min_data, get_info and the pickle methods come as a set.
    static constexpr docs::ShortTexts short_texts = docs::no_short_texts;
    static constexpr const char* indicator_doc = "";
    static constexpr const char* assets_doc = "";
    static constexpr const char* options_doc = "";
    static constexpr const char* batch_doc = "";
};

// What the 28 modules of the first wording share: min_data checks the option
// count, the state has get_info, and the texts of the state class and of the
// one-line docstrings ("Get ADX indicator information"; the brief set says
// "Get SMA info").
struct FirstWording : Defaults {
    static constexpr Wording wording = Wording::First;
    static constexpr bool min_data_counts = true;
    static constexpr const char* class_doc = docs::state_class_doc;
    static constexpr const char* get_info = docs::state_info;
    static constexpr docs::ShortTexts short_texts = docs::full_short_texts;
};

// ---------------------------------------------------------------- names and docstrings

inline std::string capitalised(std::string_view s) {
    std::string out(s);
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

inline std::string in_capitals(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A docstring whose first line CPython reads as the text signature.
inline std::string signed_doc(std::string_view signature, std::string_view body) {
    std::string out(signature);
    out += "\n--\n\n";
    out += body;
    return out;
}

// The C++ signature of an indicator with `inputs` series and `options` options.
inline std::string native_signature(std::size_t inputs, std::size_t options) {
    return "Native signature: indicator(const std::array<std::span<const double>, " + std::to_string(inputs) +
           ">& inputs, std::span<const double, " + std::to_string(options) +
           "> options, std::optional<std::vector<bool>> optional_outputs)";
}

// `body` with the native-signature line as its second paragraph.
inline std::string with_native_signature(std::string_view body, std::size_t inputs, std::size_t options) {
    const std::size_t cut = std::min(body.find("\n\n"), body.size());
    std::string out(body.substr(0, cut));
    out += "\n\n";
    out += native_signature(inputs, options);
    if (cut < body.size()) out += body.substr(cut);
    return out;
}

// ---------------------------------------------------------------- state objects

// A state object owns its indicator state. `borrow`: 0 free, > 0 shared
// borrows, -1 exclusively borrowed.
template <class S>
struct StateObject {
    PyObject_HEAD
    int borrow;
    alignas(S) unsigned char storage[sizeof(S)];
    S& state() { return *std::launder(reinterpret_cast<S*>(storage)); }
};

template <class S>
class Exclusive {
public:
    explicit Exclusive(StateObject<S>* o) : o_(o) {
        if (o_->borrow != 0) raise_runtime("Already borrowed");
        o_->borrow = -1;
    }
    ~Exclusive() { o_->borrow = 0; }
    Exclusive(const Exclusive&) = delete;
    Exclusive& operator=(const Exclusive&) = delete;

private:
    StateObject<S>* o_;
};

template <class S>
class Shared {
public:
    explicit Shared(StateObject<S>* o) : o_(o) {
        if (o_->borrow < 0) raise_runtime("Already mutably borrowed");
        ++o_->borrow;
    }
    ~Shared() { --o_->borrow; }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

private:
    StateObject<S>* o_;
};

// The Python class of the state objects of one binding (`Tag` tells bindings
// with the same state type apart): one type object per process, not
// instantiable from Python.
template <class S, class Tag = S>
struct StateType {
    using Obj = StateObject<S>;

    static inline PyTypeObject* type = nullptr;

    static Obj* object(PyObject* self) { return reinterpret_cast<Obj*>(self); }

    static PyObject* wrap(S&& s) {
        Obj* o = PyObject_New(Obj, type);
        if (!o) propagate();
        o->borrow = 0;
        new (o->storage) S(std::move(s));
        return reinterpret_cast<PyObject*>(o);
    }

    static void dealloc(PyObject* self) {
        PyTypeObject* tp = Py_TYPE(self);
        object(self)->state().~S();
        PyObject_Free(self);
        Py_DECREF(tp);
    }

    // Creates the type on the first call. `methods` lives as long as the
    // process; `repr` and `doc` may be null.
    static PyTypeObject* create(std::string_view qualified_name, PyMethodDef* methods, reprfunc repr,
                                const char* doc) {
        if (type) return type;
        static const std::string name(qualified_name);
        static std::vector<PyType_Slot> slots = [&] {
            std::vector<PyType_Slot> v;
            v.push_back({Py_tp_dealloc, reinterpret_cast<void*>(dealloc)});
            v.push_back({Py_tp_methods, methods});
            if (repr) v.push_back({Py_tp_repr, reinterpret_cast<void*>(repr)});
            if (doc) v.push_back({Py_tp_doc, const_cast<char*>(doc)});
            v.push_back({0, nullptr});
            return v;
        }();
        static PyType_Spec spec = {name.c_str(), static_cast<int>(sizeof(Obj)), 0,
                                   Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, slots.data()};
        type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&spec));
        return type;
    }
};

// The JSON text of a state; a writer that fails raises RuntimeError with
// `message` ("...: {}") filled with the reason.
template <class F>
std::string state_text(F&& write, const char* message) {
    try {
        return write();
    } catch (const std::exception& e) {
        raise_runtime(fmt(message, {e.what()}));
    }
}

// ---------------------------------------------------------------- registration

inline PyCFunction fastcall(PyObject* (*f)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*)) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f));
}

inline int add_function(PyObject* m, PyMethodDef* def) {
    return add_to_module(m, def->ml_name, PyCFunction_NewEx(def, m, nullptr));
}

inline int add_type(PyObject* m, const char* name, PyTypeObject* t) {
    if (!t) return -1;
    return add_to_module(m, name, Py_NewRef(reinterpret_cast<PyObject*>(t)));
}

// A new submodule with `defs`' functions, in order; null with the error set
// when one cannot be added.
inline Ref new_submodule(const char* name, std::span<PyMethodDef> defs) {
    Ref m(PyModule_New(name));
    if (!m) return m;
    for (auto& def : defs)
        if (add_function(m.get(), &def) < 0) return Ref();
    return m;
}

// ---------------------------------------------------------------- the generic module

// D: the description; E: the entry points KELVOX_BIND_MODULE finds by name.
// Whether a description's option facts and its info record count the options alike.
template <class D>
constexpr bool options_agree() {
    if constexpr (requires { typename D::Options; })
        return D::Options::count == D::info.options.size();
    else
        return true;
}

template <class D, class E>
struct Module {
    static_assert(options_agree<D>(), "the option facts and the info record count the options alike");
    using S = typename E::State;
    using Type = StateType<S, D>;
    using Obj = StateObject<S>;
    static constexpr std::size_t I = D::info.inputs.size();
    static constexpr std::size_t O = D::info.options.size();

    static const std::string& state_class() {
        static const std::string s =
            D::state_class.empty() ? capitalised(E::module) + "State" : std::string(D::state_class);
        return s;
    }

    static const std::string& label() {
        static const std::string s = D::label.empty() ? in_capitals(E::module) : std::string(D::label);
        return s;
    }

    // ------------------------------------------------------------ docstrings

    static_assert(docs::well_formed(D::class_doc) && docs::well_formed(D::get_info) &&
                      docs::well_formed(D::indicator_doc) && docs::well_formed(D::assets_doc) &&
                      docs::well_formed(D::options_doc) && docs::well_formed(D::batch_doc) &&
                      docs::well_formed(D::short_texts.info) && docs::well_formed(D::short_texts.min_data) &&
                      docs::well_formed(D::short_texts.get_info) && docs::well_formed(D::short_texts.getstate) &&
                      docs::well_formed(D::short_texts.setstate),
                  "every brace in a docstring names a fact of python/docs.hpp");

    static std::string joined(std::span<const std::string_view> names) {
        std::string out;
        for (std::string_view n : names) {
            if (!out.empty()) out += ", ";
            out += n;
        }
        return out;
    }

    static const docs::Facts& facts() {
        static const docs::Facts f{label(),
                                   std::string(D::info.full_name),
                                   state_class(),
                                   joined(D::info.inputs),
                                   joined(D::info.outputs),
                                   joined(D::info.optional_outputs),
                                   D::info.optional_outputs.empty()
                                       ? std::string()
                                       : " + optional outputs [" + joined(D::info.optional_outputs) + "]"};
        return f;
    }

    static std::string text(const char* t) { return docs::filled(t, facts()); }

    // ------------------------------------------------------------ messages

    static std::string input_count_message(std::size_t got) {
        if constexpr (D::wording == Wording::First)
            return fmt("{} requires {} input arrays, got {}", {label(), str(I), str(got)});
        else
            return fmt("Expected {} inputs, got {}", {str(I), str(got)});
    }

    static std::string option_count_message(std::size_t got) {
        return fmt("Expected {} options, got {}", {str(O), str(got)});
    }

    [[noreturn]] static void raise_indicator_error(IndicatorError e) {
        if constexpr (D::indicator_errors == IndicatorErrors::CalcValueError)
            raise_value(fmt("Calculation error: {}", {std::string(types::display_text(e))}));
        else if constexpr (D::wording == Wording::First)
            raise_runtime(fmt("{} calculation error: {}", {label(), std::string(types::display_text(e))}));
        else
            raise_runtime(fmt("Indicator calculation failed: {}", {std::string(types::variant_name(e))}));
    }

    [[noreturn]] static void raise_batch_error(IndicatorError e) {
        if constexpr (D::wording == Wording::First)
            raise_runtime(fmt("Calculation error: {}", {std::string(types::display_text(e))}));
        else
            raise_runtime(fmt("Indicator calculation failed: {}", {std::string(types::variant_name(e))}));
    }

    static constexpr const char* serialize_template =
        D::wording == Wording::First ? "Serialization error: {}" : "Serialization failed: {}";
    static constexpr const char* deserialize_template =
        D::wording == Wording::First ? "Deserialization error: {}" : "Deserialization failed: {}";

    // ------------------------------------------------------------ the state class

    static PyObject* repr(PyObject* self) {
        return guarded([&]() -> PyObject* {
            Shared<S> b(Type::object(self));
            static const std::string s = state_class() + "(internal)";
            return check(PyUnicode_FromString(s.c_str()));
        });
    }

    static PyObject* get_info(PyObject* self, PyObject*) {
        return guarded([&]() -> PyObject* {
            Shared<S> b(Type::object(self));
            static const std::string info = text(D::get_info);
            return check(PyUnicode_FromString(info.c_str()));
        });
    }

    static PyObject* batch_indicator(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        return guarded([&]() -> PyObject* {
            static const char* const names[] = {"inputs", "optional_outputs"};
            PyObject* a[2];
            bind_args({"batch_indicator", names, 2, 1}, args, nargs, kwnames, a);
            Obj* o = Type::object(self);
            Ref stale[2];  // dropped after the borrow ends
            Exclusive<S> b(o);
            ArrayList inputs = convert_arrays(a[0], "inputs");
            std::vector<char> sel_store;
            convert_bools(a[1], "optional_outputs", sel_store);
            inputs.settle();
            if (inputs.size() != I) raise_value(input_count_message(inputs.size()));
            auto in = as_inputs<I>(inputs);
            auto r = o->state().batch_indicator(in, selection(sel_store));
            if (!r) raise_batch_error(r.error());
            static KeptOutputs kept;
            return bar_outputs_to_pyarrays(std::move(r).value(), kept, stale);
        });
    }

    static PyObject* getstate(PyObject* self, PyObject*) {
        return guarded([&]() -> PyObject* {
            Obj* o = Type::object(self);
            Shared<S> b(o);
            const std::string text = state_text([&] { return json::to_json(o->state()); }, serialize_template);
            Ref d(check(PyDict_New()));
            Ref t(check(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()))));
            if (PyDict_SetItemString(d.get(), "inner", t.get()) < 0) propagate();
            return d.release();
        });
    }

    static PyObject* setstate(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        return guarded([&]() -> PyObject* {
            static const char* const names[] = {"state"};
            PyObject* a[1];
            bind_args({"__setstate__", names, 1, 1}, args, nargs, kwnames, a);
            Obj* o = Type::object(self);
            Exclusive<S> b(o);
            std::string text = convert_state_dict(a[0], "state");
            auto r = json::from_json<S>(text);
            if (r.index() == 1) raise_runtime(fmt(deserialize_template, {std::get<1>(r)}));
            o->state() = std::move(std::get<0>(r));
            Py_RETURN_NONE;
        });
    }

    // A new state object from saved data (a dict as __getstate__ gives it),
    // refused as __setstate__ refuses it: what pickle and copy call.
    static PyObject* restored(PyObject* data) {
        return guarded([&]() -> PyObject* {
            std::string text = convert_state_dict(data, "state");
            auto r = json::from_json<S>(text);
            if (r.index() == 1) raise_runtime(fmt(deserialize_template, {std::get<1>(r)}));
            return Type::wrap(std::move(std::get<0>(r)));
        });
    }

    static common::OptionalOutputs selection(const std::vector<char>& store) {
        return common::OptionalOutputs{
            std::span<const bool>(reinterpret_cast<const bool*>(store.data()), store.size())};
    }

    static PyTypeObject* make_type() {
        static const std::string doc_get_info = signed_doc("get_info($self)", text(D::short_texts.get_info));
        static const std::string doc_batch =
            signed_doc("batch_indicator($self, inputs, optional_outputs=None)", text(D::batch_doc));
        static const std::string doc_getstate = signed_doc("__getstate__($self)", text(D::short_texts.getstate));
        static const std::string doc_setstate =
            signed_doc("__setstate__($self, state)", text(D::short_texts.setstate));
        static const std::string doc_class = D::class_doc ? text(D::class_doc) : std::string();
        static std::vector<PyMethodDef> methods = [] {
            std::vector<PyMethodDef> v;
            if constexpr (D::get_info != nullptr) v.push_back({"get_info", get_info, METH_NOARGS, doc_get_info.c_str()});
            v.push_back({"batch_indicator", fastcall(batch_indicator), METH_FASTCALL | METH_KEYWORDS, doc_batch.c_str()});
            v.push_back({"__getstate__", getstate, METH_NOARGS, doc_getstate.c_str()});
            v.push_back({"__setstate__", fastcall(setstate), METH_FASTCALL | METH_KEYWORDS, doc_setstate.c_str()});
            v.push_back({nullptr, nullptr, 0, nullptr});
            return v;
        }();
        return Type::create("kelvox.indicators." + std::string(E::module) + "." + state_class(), methods.data(),
                            D::repr ? repr : nullptr, D::class_doc ? doc_class.c_str() : nullptr);
    }

    // ------------------------------------------------------------ functions

    static void check_options_for_indicator(const std::vector<double>& opts) {
        if (opts.size() != O) {
            if constexpr (!D::indicator_count_message.empty())
                raise_value(std::string(D::indicator_count_message));
            else
                raise_value(option_count_message(opts.size()));
        }
        if constexpr (requires { D::Options::range_message(std::span<const double>(opts)); }) {
            if (const char* m = D::Options::range_message(std::span<const double>(opts))) raise_value(m);
        }
    }

    static PyObject* indicator(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        return guarded([&]() -> PyObject* {
            static const char* const names[] = {"inputs", "options", "optional_outputs"};
            PyObject* a[3];
            bind_args({"indicator", names, 3, 2}, args, nargs, kwnames, a);
            ArrayList inputs = convert_arrays(a[0], "inputs");
            std::vector<double> opts = convert_doubles(a[1], "options");
            std::vector<char> sel_store;
            convert_bools(a[2], "optional_outputs", sel_store);
            inputs.settle();
            if constexpr (D::order == Order::OptionsFirst) check_options_for_indicator(opts);
            if (inputs.size() != I) raise_value(input_count_message(inputs.size()));
            if constexpr (D::order == Order::InputsFirst) check_options_for_indicator(opts);
            auto in = as_inputs<I>(inputs);
            auto r = E::compute(in, std::span<const double>(opts), selection(sel_store));
            if (!r) raise_indicator_error(r.error());
            auto& [outs, state] = r.value();
            Ref list(vecs_to_pyarrays(std::move(outs)));
            Ref st(Type::wrap(std::move(state)));
            return check(PyTuple_Pack(2, list.get(), st.get()));
        });
    }

    static PyObject* info(PyObject*, PyObject*) {
        return guarded([&]() -> PyObject* { return info_to_pydict(D::info); });
    }

    // The description's own min_data, else the module's min_data(options),
    // which reads the module's options.
    static MinData minimum(std::span<const double> opts) {
        if constexpr (requires { D::min_data(opts); })
            return D::min_data(opts);
        else if constexpr (requires { D::Options::min_data(opts); })
            return reading_options<D::Options::count>(opts, [](std::span<const double> o) {
                return D::Options::min_data(o);
            });
        else
            return reading_options<O>(opts, [](std::span<const double> o) { return E::minimum(o); });
    }

    static PyObject* min_data(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        return guarded([&]() -> PyObject* {
            static const char* const names[] = {"options"};
            PyObject* a[1];
            bind_args({"min_data", names, 1, 1}, args, nargs, kwnames, a);
            std::vector<double> opts = convert_doubles(a[0], "options");
            if constexpr (D::min_data_counts) {
                if (opts.size() != O) {
                    if constexpr (!D::min_data_count_message.empty())
                        raise_value(std::string(D::min_data_count_message));
                    else
                        raise_value(option_count_message(opts.size()));
                }
            }
            MinData m = minimum(std::span<const double>(opts));
            if (m.need) raise_value(fmt("Expected {} options, got {}", {str(m.need), str(opts.size())}));
            return to_pyint(m.value);
        });
    }

    template <std::size_t N>
    static auto by_assets(const std::array<common::Inputs<I>, N>& in, std::span<const double> opts,
                          common::OptionalOutputs sel) {
        if constexpr (requires { D::template by_assets<N>(in, opts, sel); })
            return D::template by_assets<N>(in, opts, sel);
        else
            return E::template assets<N>(in, opts, sel);
    }

    template <std::size_t N>
    static PyObject* run_assets(const std::vector<ArrayList>& assets, const std::vector<double>& opts,
                                common::OptionalOutputs sel) {
        std::array<common::Inputs<I>, N> in{};
        for (std::size_t k = 0; k < N; ++k) {
            auto slices = collect_input_slices(assets[k]);
            if (slices.size() != I) raise_value("Failed to convert input arrays");
            for (std::size_t i = 0; i < I; ++i) in[k][i] = slices[i];
        }
        auto r = by_assets<N>(in, std::span<const double>(opts), sel);
        if (!r) raise_runtime(fmt("SIMD by assets calculation failed: {}", {std::string(types::variant_name(r.error()))}));
        return lane_results(std::move(r).value());
    }

    static PyObject* lane_results(LaneResults<S>&& res) {
        Ref outs(simd_vecs_to_pyarrays(std::move(res.first)));
        Ref states(check(PyList_New(static_cast<Py_ssize_t>(res.second.size()))));
        for (std::size_t i = 0; i < res.second.size(); ++i)
            PyList_SET_ITEM(states.get(), static_cast<Py_ssize_t>(i), Type::wrap(std::move(res.second[i])));
        return check(PyTuple_Pack(2, outs.get(), states.get()));
    }

    static PyObject* simd_by_assets(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        return guarded([&]() -> PyObject* {
            static const char* const names[] = {"inputs", "options", "optional_outputs"};
            PyObject* a[3];
            bind_args({"simd_by_assets", names, 3, D::assets_outputs_required ? 3u : 2u}, args, nargs, kwnames, a);
            std::vector<ArrayList> assets = convert_array_lists(a[0], "inputs");
            std::vector<double> opts = convert_doubles(a[1], "options");
            std::vector<char> sel_store;
            convert_bools(a[2], "optional_outputs", sel_store);
            for (ArrayList& asset : assets) asset.settle();
            const std::size_t n = assets.size();
            if (n == 0) raise_value("No assets provided");
            if (n != 2 && n != 4 && n != 8 && n != 16)
                raise_value(fmt("SIMD by assets only supports 2, 4, 8, or 16 assets. Got {}", {str(n)}));
            for (std::size_t k = 0; k < n; ++k)
                if (assets[k].size() != I)
                    raise_value(fmt("Asset {} expected {} inputs, got {}", {str(k), str(I), str(assets[k].size())}));
            if (opts.size() != O) raise_value(option_count_message(opts.size()));
            auto sel = selection(sel_store);
            switch (n) {
                case 2: return run_assets<2>(assets, opts, sel);
                case 4: return run_assets<4>(assets, opts, sel);
                case 8: return run_assets<8>(assets, opts, sel);
                default: return run_assets<16>(assets, opts, sel);
            }
        });
    }

    template <std::size_t N>
    static PyObject* run_options(const common::Inputs<I>& in, const std::vector<std::vector<double>>& sets,
                                 common::OptionalOutputs sel) {
        std::array<std::span<const double>, N> os{};
        for (std::size_t k = 0; k < N; ++k) os[k] = std::span<const double>(sets[k]);
        auto r = E::template option_sets<N>(in, os, sel);
        if (!r)
            raise_runtime(fmt("SIMD by options calculation failed: {}", {std::string(types::variant_name(r.error()))}));
        return lane_results(std::move(r).value());
    }

    static PyObject* simd_by_options(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        return guarded([&]() -> PyObject* {
            static const char* const names[] = {"inputs", "options", "optional_outputs"};
            PyObject* a[3];
            bind_args({"simd_by_options", names, 3, 2}, args, nargs, kwnames, a);
            ArrayList inputs = convert_arrays(a[0], "inputs");
            std::vector<std::vector<double>> sets = convert_double_lists(a[1], "options");
            std::vector<char> sel_store;
            convert_bools(a[2], "optional_outputs", sel_store);
            inputs.settle();
            const std::size_t n = sets.size();
            if (n == 0) raise_value("No options provided");
            if (n != 2 && n != 4 && n != 8 && n != 16)
                raise_value(fmt("SIMD by options only supports 2, 4, 8, or 16 options. Got {}", {str(n)}));
            if (inputs.size() != I) raise_value(fmt("Expected {} inputs, got {}", {str(I), str(inputs.size())}));
            for (std::size_t k = 0; k < n; ++k)
                if (sets[k].size() != O)
                    raise_value(fmt("Option set {} expected {} values, got {}", {str(k), str(O), str(sets[k].size())}));
            auto in = as_inputs<I>(inputs);
            auto sel = selection(sel_store);
            switch (n) {
                case 2: return run_options<2>(in, sets, sel);
                case 4: return run_options<4>(in, sets, sel);
                case 8: return run_options<8>(in, sets, sel);
                default: return run_options<16>(in, sets, sel);
            }
        });
    }

    // ------------------------------------------------------------ registration

    static int register_module(PyObject* parent) {
        static const std::string doc_indicator = signed_doc(
            "indicator(inputs, options, optional_outputs=None)",
            D::native_signature ? with_native_signature(text(D::indicator_doc), I, O) : text(D::indicator_doc));
        static const std::string doc_info = signed_doc("info()", text(D::short_texts.info));
        static const std::string doc_min_data = signed_doc("min_data(options)", text(D::short_texts.min_data));
        static const std::string doc_assets = signed_doc(D::assets_outputs_required
                                                             ? "simd_by_assets(inputs, options, optional_outputs)"
                                                             : "simd_by_assets(inputs, options, optional_outputs=None)",
                                                         text(D::assets_doc));
        static const std::string doc_options =
            signed_doc("simd_by_options(inputs, options, optional_outputs=None)", text(D::options_doc));
        // Functions without a multi-lane path are not instantiated.
        static std::vector<PyMethodDef> defs = [] {
            std::vector<PyMethodDef> v;
            v.push_back({"indicator", fastcall(indicator), METH_FASTCALL | METH_KEYWORDS, doc_indicator.c_str()});
            v.push_back({"info", info, METH_NOARGS, doc_info.c_str()});
            v.push_back({"min_data", fastcall(min_data), METH_FASTCALL | METH_KEYWORDS, doc_min_data.c_str()});
            if constexpr (D::has_assets)
                v.push_back({"simd_by_assets", fastcall(simd_by_assets), METH_FASTCALL | METH_KEYWORDS,
                             doc_assets.c_str()});
            if constexpr (D::has_options)
                v.push_back({"simd_by_options", fastcall(simd_by_options), METH_FASTCALL | METH_KEYWORDS,
                             doc_options.c_str()});
            return v;
        }();
        const std::string name(E::module);
        Ref m = new_submodule(name.c_str(), defs);
        if (!m) return -1;
        PyTypeObject* type = make_type();
        if (add_type(m.get(), state_class().c_str(), type) < 0) return -1;
        register_picklable(type, E::module, [](PyObject* self) { return getstate(self, nullptr); }, restored);
        return add_to_module(parent, name.c_str(), m.release());
    }
};

}  // namespace kelvox::python::binder

// Defines the registration hook of submodule `name` from description `Desc`,
// with the entry points found by the names every indicator uses. The lookups
// of min_data and the lane entries are unqualified and made from inside
// templates, so they resolve only where the binder instantiates them: a
// module without a multi-lane path (has_assets/has_options false) or with
// its own min_data need not declare those functions.
#define KELVOX_BIND_MODULE(name, Desc)                                                                        \
    namespace kelvox::indicators::by_asset::name {}                                                           \
    namespace kelvox::indicators::by_option::name {}                                                          \
    namespace kelvox::indicators::name {                                                                      \
    struct BoundEntryPoints {                                                                                  \
        static constexpr std::string_view module = #name;                                                     \
        using State = ::kelvox::indicators::name::IndicatorState;                                             \
        template <class... A>                                                                                 \
        static auto compute(const A&... a) {                                                                  \
            return ::kelvox::indicators::name::indicator(a...);                                               \
        }                                                                                                     \
        template <class... A>                                                                                 \
        static auto minimum(const A&... a) {                                                                  \
            using namespace ::kelvox::indicators::name;                                                       \
            return min_data(a...);                                                                            \
        }                                                                                                     \
        template <std::size_t N, class... A>                                                                  \
        static auto assets(const A&... a) {                                                                   \
            using namespace ::kelvox::indicators::by_asset::name;                                             \
            return indicator_by_assets<N>(a...);                                                              \
        }                                                                                                     \
        template <std::size_t N, class... A>                                                                  \
        static auto option_sets(const A&... a) {                                                              \
            using namespace ::kelvox::indicators::by_option::name;                                            \
            return indicator_by_options<N>(a...);                                                             \
        }                                                                                                     \
    };                                                                                                        \
    int register_##name##_module(PyObject* parent) {                                                          \
        return ::kelvox::python::binder::Module<Desc, BoundEntryPoints>::register_module(parent);             \
    }                                                                                                         \
    KELVOX_REGISTER_MODULE(name, register_##name##_module)                                                    \
    }
