// One generic template turns an indicator's description into its submodule:
// functions with text signatures, the state class, argument checks in the
// module's order and messages in the module's wording.
//
// A description derives from binder::Defaults and overrides what differs:
//
//   struct SmaBinding : binder::Defaults {
//       using State = sma::IndicatorState;
//       static constexpr std::string_view module = "sma", state_class = "SmaState";
//       static constexpr std::size_t inputs = 1, options = 1;
//       static constexpr binder::Wording wording = binder::Wording::First;
//       static constexpr std::string_view label = "SMA";
//       static const types::IndicatorInfo& info();
//       static auto compute(const common::Inputs<1>&, std::span<const double>, common::OptionalOutputs);
//       template <std::size_t N> static auto by_assets(...);   // when has_assets
//       template <std::size_t N> static auto by_options(...);  // when has_options
//       static binder::MinData min_data(std::span<const double>);
//   };
//   KELVOX_BIND_MODULE(sma, SmaBinding)
#pragma once
#include <atomic>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "json/json.hpp"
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

struct Defaults {
    static constexpr Wording wording = Wording::Second;
    static constexpr std::string_view label = "";
    static constexpr Order order = Order::InputsFirst;
    static constexpr IndicatorErrors indicator_errors = IndicatorErrors::ByWording;
    // Range check in `indicator` (first-wording modules that have one): a
    // function giving the message for options outside their simple range, or
    // nullptr when they pass.
    static constexpr const char* (*range_check)(std::span<const double>) = nullptr;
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
    static constexpr const char* get_info = nullptr;
    static constexpr const char* get_info_doc = "Get indicator info";
    static constexpr bool repr = false;
    // Docstring bodies (after the signature lines).
    static constexpr const char* indicator_doc = "";
    static constexpr const char* info_doc = "";
    static constexpr const char* min_data_doc = "";
    static constexpr const char* assets_doc = "";
    static constexpr const char* options_doc = "";
    static constexpr const char* batch_doc = "";
    static constexpr const char* getstate_doc = "";
    static constexpr const char* setstate_doc = "";
};

// What the 28 modules of the first wording share: min_data checks the option
// count, and the same texts for min_data and the pickle-protocol methods.
struct FirstWording : Defaults {
    static constexpr Wording wording = Wording::First;
    static constexpr bool min_data_counts = true;
    static constexpr const char* min_data_doc = "Get minimum data required";
    static constexpr const char* getstate_doc =
        "Implement Python's pickle protocol - returns state as Python dict/primitives";
    static constexpr const char* setstate_doc =
        "Implement Python's pickle protocol - restores state from Python dict/primitives";
};

// The range test of a period option that must be at least 1; NaN fails it.
inline const char* period_at_least_one(std::span<const double> o) {
    return o[0] >= 1.0 ? nullptr : "Period must be >= 1";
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

template <class D>
struct Module {
    using S = typename D::State;
    using Obj = StateObject<S>;
    static constexpr std::size_t I = D::inputs;

    // ------------------------------------------------------------ messages

    static std::string input_count_message(std::size_t got) {
        if constexpr (D::wording == Wording::First)
            return fmt("{} requires {} input arrays, got {}", {std::string(D::label), str(I), str(got)});
        else
            return fmt("Expected {} inputs, got {}", {str(I), str(got)});
    }

    static std::string option_count_message(std::size_t got) {
        return fmt("Expected {} options, got {}", {str(D::options), str(got)});
    }

    [[noreturn]] static void raise_indicator_error(IndicatorError e) {
        if constexpr (D::indicator_errors == IndicatorErrors::CalcValueError)
            raise_value(fmt("Calculation error: {}", {std::string(types::display_text(e))}));
        else if constexpr (D::wording == Wording::First)
            raise_runtime(fmt("{} calculation error: {}", {std::string(D::label), std::string(types::display_text(e))}));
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

    // ------------------------------------------------------------ the type

    static inline PyTypeObject* type = nullptr;

    static PyObject* wrap(S&& s) {
        Obj* o = PyObject_New(Obj, type);
        if (!o) propagate();
        o->borrow = 0;
        new (o->storage) S(std::move(s));
        return reinterpret_cast<PyObject*>(o);
    }

    static void dealloc(PyObject* self) {
        auto* o = reinterpret_cast<Obj*>(self);
        PyTypeObject* tp = Py_TYPE(self);
        o->state().~S();
        PyObject_Free(self);
        Py_DECREF(tp);
    }

    static PyObject* repr(PyObject*) {
        std::string s = std::string(D::state_class) + "(internal)";
        return PyUnicode_FromString(s.c_str());
    }

    static PyObject* get_info(PyObject* self, PyObject*) {
        return guarded([&]() -> PyObject* {
            Shared<S> b(reinterpret_cast<Obj*>(self));
            return check(PyUnicode_FromString(D::get_info));
        });
    }

    static PyObject* batch_indicator(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        return guarded([&]() -> PyObject* {
            static const char* const names[] = {"inputs", "optional_outputs"};
            PyObject* a[2];
            bind_args({"batch_indicator", names, 2, 1}, args, nargs, kwnames, a);
            auto* o = reinterpret_cast<Obj*>(self);
            Exclusive<S> b(o);
            ArrayList inputs = convert_arrays(a[0], "inputs");
            std::vector<char> sel_store;
            convert_bools(a[1], "optional_outputs", sel_store);
            if (inputs.size() != I) raise_value(input_count_message(inputs.size()));
            auto in = as_inputs<I>(inputs);
            auto r = o->state().batch_indicator(in, selection(sel_store));
            if (!r) raise_batch_error(r.error());
            return vecs_to_pyarrays(std::move(r).value());
        });
    }

    static PyObject* getstate(PyObject* self, PyObject*) {
        return guarded([&]() -> PyObject* {
            auto* o = reinterpret_cast<Obj*>(self);
            Shared<S> b(o);
            std::string text;
            try {
                text = json::to_json(o->state());
            } catch (const std::exception& e) {
                raise_runtime(fmt(serialize_template, {e.what()}));
            }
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
            auto* o = reinterpret_cast<Obj*>(self);
            Exclusive<S> b(o);
            std::string text = convert_state_dict(a[0], "state");
            auto r = json::from_json<S>(text);
            if (r.index() == 1) raise_runtime(fmt(deserialize_template, {std::get<1>(r)}));
            o->state() = std::move(std::get<0>(r));
            Py_RETURN_NONE;
        });
    }

    static common::OptionalOutputs selection(const std::vector<char>& store) {
        return common::OptionalOutputs{
            std::span<const bool>(reinterpret_cast<const bool*>(store.data()), store.size())};
    }

    static inline std::string doc_batch = std::string("batch_indicator($self, inputs, optional_outputs=None)\n--\n\n") + D::batch_doc;
    static inline std::string doc_getstate = std::string("__getstate__($self)\n--\n\n") + D::getstate_doc;
    static inline std::string doc_setstate = std::string("__setstate__($self, state)\n--\n\n") + D::setstate_doc;
    static inline std::string doc_get_info = std::string("get_info($self)\n--\n\n") + D::get_info_doc;

    static PyTypeObject* make_type() {
        if (type) return type;  // one type object per process
        static std::vector<PyMethodDef> methods;
        if constexpr (D::get_info != nullptr)
            methods.push_back({"get_info", get_info, METH_NOARGS, doc_get_info.c_str()});
        methods.push_back({"batch_indicator", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(batch_indicator)),
                           METH_FASTCALL | METH_KEYWORDS, doc_batch.c_str()});
        methods.push_back({"__getstate__", getstate, METH_NOARGS, doc_getstate.c_str()});
        methods.push_back({"__setstate__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(setstate)),
                           METH_FASTCALL | METH_KEYWORDS, doc_setstate.c_str()});
        methods.push_back({nullptr, nullptr, 0, nullptr});
        static std::vector<PyType_Slot> slots;
        slots.push_back({Py_tp_dealloc, reinterpret_cast<void*>(dealloc)});
        slots.push_back({Py_tp_methods, methods.data()});
        if constexpr (D::repr) slots.push_back({Py_tp_repr, reinterpret_cast<void*>(repr)});
        if constexpr (D::class_doc != nullptr) slots.push_back({Py_tp_doc, const_cast<char*>(D::class_doc)});
        slots.push_back({0, nullptr});
        static std::string qualified = "kelvox.indicators." + std::string(D::module) + "." + std::string(D::state_class);
        static PyType_Spec spec = {qualified.c_str(), static_cast<int>(sizeof(Obj)), 0,
                                   Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, slots.data()};
        type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&spec));
        return type;
    }

    // ------------------------------------------------------------ functions

    static void check_options_for_indicator(const std::vector<double>& opts) {
        if (opts.size() != D::options) {
            if constexpr (!D::indicator_count_message.empty())
                raise_value(std::string(D::indicator_count_message));
            else
                raise_value(option_count_message(opts.size()));
        }
        if constexpr (D::range_check != nullptr)
            if (const char* m = D::range_check(opts)) raise_value(m);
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
            if constexpr (D::order == Order::OptionsFirst) check_options_for_indicator(opts);
            if (inputs.size() != I) raise_value(input_count_message(inputs.size()));
            if constexpr (D::order == Order::InputsFirst) check_options_for_indicator(opts);
            auto in = as_inputs<I>(inputs);
            auto r = D::compute(in, std::span<const double>(opts), selection(sel_store));
            if (!r) raise_indicator_error(r.error());
            auto& [outs, state] = r.value();
            Ref list(vecs_to_pyarrays(std::move(outs)));
            Ref st(wrap(std::move(state)));
            return check(PyTuple_Pack(2, list.get(), st.get()));
        });
    }

    static PyObject* info(PyObject*, PyObject*) {
        return guarded([&]() -> PyObject* { return info_to_pydict(D::info()); });
    }

    static PyObject* min_data(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        return guarded([&]() -> PyObject* {
            static const char* const names[] = {"options"};
            PyObject* a[1];
            bind_args({"min_data", names, 1, 1}, args, nargs, kwnames, a);
            std::vector<double> opts = convert_doubles(a[0], "options");
            if constexpr (D::min_data_counts) {
                if (opts.size() != D::options) {
                    if constexpr (!D::min_data_count_message.empty())
                        raise_value(std::string(D::min_data_count_message));
                    else
                        raise_value(option_count_message(opts.size()));
                }
            }
            MinData m = D::min_data(std::span<const double>(opts));
            if (m.need) raise_value(fmt("Expected {} options, got {}", {str(m.need), str(opts.size())}));
            return to_pyint(m.value);
        });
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
        auto r = D::template by_assets<N>(in, std::span<const double>(opts), sel);
        if (!r) raise_runtime(fmt("SIMD by assets calculation failed: {}", {std::string(types::variant_name(r.error()))}));
        return lane_results(std::move(r).value());
    }

    static PyObject* lane_results(LaneResults<S>&& res) {
        Ref outs(simd_vecs_to_pyarrays(std::move(res.first)));
        Ref states(check(PyList_New(static_cast<Py_ssize_t>(res.second.size()))));
        for (std::size_t i = 0; i < res.second.size(); ++i)
            PyList_SET_ITEM(states.get(), static_cast<Py_ssize_t>(i), wrap(std::move(res.second[i])));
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
            const std::size_t n = assets.size();
            if (n == 0) raise_value("No assets provided");
            if (n != 2 && n != 4 && n != 8 && n != 16)
                raise_value(fmt("SIMD by assets only supports 2, 4, 8, or 16 assets. Got {}", {str(n)}));
            for (std::size_t k = 0; k < n; ++k)
                if (assets[k].size() != I)
                    raise_value(fmt("Asset {} expected {} inputs, got {}", {str(k), str(I), str(assets[k].size())}));
            if (opts.size() != D::options) raise_value(option_count_message(opts.size()));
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
        auto r = D::template by_options<N>(in, os, sel);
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
            const std::size_t n = sets.size();
            if (n == 0) raise_value("No options provided");
            if (n != 2 && n != 4 && n != 8 && n != 16)
                raise_value(fmt("SIMD by options only supports 2, 4, 8, or 16 options. Got {}", {str(n)}));
            if (inputs.size() != I) raise_value(fmt("Expected {} inputs, got {}", {str(I), str(inputs.size())}));
            for (std::size_t k = 0; k < n; ++k)
                if (sets[k].size() != D::options)
                    raise_value(
                        fmt("Option set {} expected {} values, got {}", {str(k), str(D::options), str(sets[k].size())}));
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

    static inline std::string doc_indicator =
        std::string("indicator(inputs, options, optional_outputs=None)\n--\n\n") + D::indicator_doc;
    static inline std::string doc_info = std::string("info()\n--\n\n") + D::info_doc;
    static inline std::string doc_min_data = std::string("min_data(options)\n--\n\n") + D::min_data_doc;
    static inline std::string doc_assets =
        std::string(D::assets_outputs_required ? "simd_by_assets(inputs, options, optional_outputs)\n--\n\n"
                                               : "simd_by_assets(inputs, options, optional_outputs=None)\n--\n\n") +
        D::assets_doc;
    static inline std::string doc_options =
        std::string("simd_by_options(inputs, options, optional_outputs=None)\n--\n\n") + D::options_doc;

    static PyCFunction fastcall(PyObject* (*f)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*)) {
        return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f));
    }

    static int add_function(PyObject* m, PyMethodDef* def) {
        return add_to_module(m, def->ml_name, PyCFunction_NewEx(def, m, nullptr));
    }

    // A module without multi-lane entry points needs no by_assets/by_options:
    // the wrappers are only instantiated where they exist.
    static PyCFunction assets_entry() {
        if constexpr (D::has_assets)
            return fastcall(simd_by_assets);
        else
            return nullptr;
    }
    static PyCFunction options_entry() {
        if constexpr (D::has_options)
            return fastcall(simd_by_options);
        else
            return nullptr;
    }

    static int register_module(PyObject* parent) {
        static PyMethodDef defs[] = {
            {"indicator", fastcall(indicator), METH_FASTCALL | METH_KEYWORDS, doc_indicator.c_str()},
            {"info", info, METH_NOARGS, doc_info.c_str()},
            {"min_data", fastcall(min_data), METH_FASTCALL | METH_KEYWORDS, doc_min_data.c_str()},
            {"simd_by_assets", assets_entry(), METH_FASTCALL | METH_KEYWORDS, doc_assets.c_str()},
            {"simd_by_options", options_entry(), METH_FASTCALL | METH_KEYWORDS, doc_options.c_str()},
        };
        std::string name(D::module);
        Ref m(PyModule_New(name.c_str()));
        if (!m) return -1;
        if (add_function(m.get(), &defs[0]) < 0 || add_function(m.get(), &defs[1]) < 0 ||
            add_function(m.get(), &defs[2]) < 0)
            return -1;
        if constexpr (D::has_assets)
            if (add_function(m.get(), &defs[3]) < 0) return -1;
        if constexpr (D::has_options)
            if (add_function(m.get(), &defs[4]) < 0) return -1;
        PyTypeObject* t = make_type();
        if (!t) return -1;
        Py_INCREF(t);
        std::string cls(D::state_class);
        if (add_to_module(m.get(), cls.c_str(), reinterpret_cast<PyObject*>(t)) < 0) return -1;
        return add_to_module(parent, name.c_str(), m.release());
    }
};

}  // namespace kelvox::python::binder

// The computation entry points of a description, forwarded to the names every
// indicator uses: name::indicator, by_asset::name::indicator_by_assets<N> and
// by_option::name::indicator_by_options<N>, over I input series.
#define KELVOX_COMPUTE(name, I)                                                                          \
    static auto compute(const ::kelvox::common::Inputs<I>& in, std::span<const double> o,                \
                        ::kelvox::common::OptionalOutputs sel) {                                        \
        return ::kelvox::indicators::name::indicator(in, o, sel);                                        \
    }
#define KELVOX_BY_ASSETS(name, I)                                                                        \
    template <std::size_t N>                                                                             \
    static auto by_assets(const std::array<::kelvox::common::Inputs<I>, N>& assets, std::span<const double> o, \
                          ::kelvox::common::OptionalOutputs sel) {                                       \
        return ::kelvox::indicators::by_asset::name::indicator_by_assets<N>(assets, o, sel);             \
    }
#define KELVOX_BY_OPTIONS(name, I)                                                                       \
    template <std::size_t N>                                                                             \
    static auto by_options(const ::kelvox::common::Inputs<I>& in,                                         \
                           const std::array<std::span<const double>, N>& sets,                          \
                           ::kelvox::common::OptionalOutputs sel) {                                      \
        return ::kelvox::indicators::by_option::name::indicator_by_options<N>(in, sets, sel);            \
    }
// min_data through name::min_data(options), which reads the module's options.
#define KELVOX_MIN_DATA(name)                                                                            \
    static ::kelvox::python::binder::MinData min_data(std::span<const double> o) {                       \
        return ::kelvox::python::binder::reading_options<options>(                                       \
            o, [](std::span<const double> x) { return ::kelvox::indicators::name::min_data(x); });       \
    }
#define KELVOX_ENTRY_POINTS(name, I) KELVOX_COMPUTE(name, I) KELVOX_BY_ASSETS(name, I) KELVOX_BY_OPTIONS(name, I)

// Defines the registration hook of submodule `name` from description `Desc`.
#define KELVOX_BIND_MODULE(name, Desc)                                                      \
    namespace kelvox::indicators::name {                                                    \
    int register_##name##_module(PyObject* parent) {                                        \
        return ::kelvox::python::binder::Module<Desc>::register_module(parent);             \
    }                                                                                       \
    }
