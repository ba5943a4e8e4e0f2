// The thin layer over the CPython and NumPy C APIs that every submodule uses.
#pragma once
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#define PY_ARRAY_UNIQUE_SYMBOL kelvox_ARRAY_API
#ifndef KELVOX_NUMPY_IMPORT
#define NO_IMPORT_ARRAY
#endif
#include <numpy/arrayobject.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "math/period.hpp"
#include "core/types.hpp"

namespace kelvox::python {

// Owning reference.
class Ref {
public:
    Ref() = default;
    explicit Ref(PyObject* p) : p_(p) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            Py_XDECREF(p_);
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    ~Ref() { Py_XDECREF(p_); }
    PyObject* get() const { return p_; }
    PyObject* release() { return std::exchange(p_, nullptr); }
    explicit operator bool() const { return p_ != nullptr; }

private:
    PyObject* p_ = nullptr;
};

// Thrown inside the binding layer once a Python exception is set; the entry
// point returns NULL.
struct PyErrorSet {};

[[noreturn]] void raise(PyObject* type, const std::string& message);
[[noreturn]] inline void raise_value(const std::string& m) { raise(PyExc_ValueError, m); }
[[noreturn]] inline void raise_type(const std::string& m) { raise(PyExc_TypeError, m); }
[[noreturn]] inline void raise_runtime(const std::string& m) { raise(PyExc_RuntimeError, m); }
[[noreturn]] inline void propagate() { throw PyErrorSet{}; }
inline PyObject* check(PyObject* p) {
    if (!p) propagate();
    return p;
}

// "{}" placeholders filled in order.
std::string fmt(std::string_view templ, std::initializer_list<std::string> args);
inline std::string str(std::size_t v) { return std::to_string(v); }

// The process-wide BaseException subclass for broken internal invariants.
PyObject* internal_error_type();

// Runs `body` and turns C++ exceptions into Python ones; returns NULL on error.
template <class F>
PyObject* guarded(F&& body) noexcept;

// Adds `value` under `name` and appends the name to the module's __all__.
// Steals `value`.
int add_to_module(PyObject* module, const char* name, PyObject* value);

// ---------------------------------------------------------------- arguments

// METH_FASTCALL | METH_KEYWORDS argument binding with CPython's own wording.
struct ArgSpec {
    const char* fname;
    const char* const* names;
    std::size_t count;
    std::size_t required;
};
void bind_args_general(const ArgSpec& spec, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                       PyObject** out);
inline void bind_args(const ArgSpec& spec, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                      PyObject** out) {
    // The common call: enough positional arguments, no keywords.
    const auto npos = static_cast<std::size_t>(nargs);
    if (!kwnames && npos >= spec.required && npos <= spec.count) {
        for (std::size_t i = 0; i < npos; ++i) out[i] = args[i];
        for (std::size_t i = npos; i < spec.count; ++i) out[i] = nullptr;
        return;
    }
    bind_args_general(spec, args, nargs, kwnames, out);
}

// An input array as it stands once the call's conversions are done: its
// buffer's address, length and layout.
struct ArrayView {
    const double* data = nullptr;
    std::size_t size = 0;
    bool usable = false;  // aligned and contiguous, or empty
};
// Checks again that `a`, which a conversion accepted, is a 1-D float64 array
// in native byte order (Python code run by a later conversion can retype it
// or replace its buffer in place: ndarray.__setstate__, resize, a new dtype),
// raising the conversion error of `argname`, and reads its view. Call after
// the last step that can run Python code; nothing that can run Python code
// may come between this and the computation that reads the view.
ArrayView settle_array(PyArrayObject* a, const char* argname);
// The view as a slice; raises the not-contiguous TypeError.
common::Slice as_slice(const ArrayView& v);

// A converted list of 1-D float64 arrays. Holds its own reference to each
// array, so Python code run by a later conversion (a custom sequence, a
// number's __float__) cannot free one. That code can still replace an
// array's buffer or type in place (ndarray.__setstate__, resize, a new
// dtype), so each buffer's address, length and layout are read by settle(),
// once the last conversion is done, and only then can slices be taken.
class ArrayList {
public:
    struct Item {
        PyArrayObject* array;  // owned reference
        ArrayView view;        // what settle() read
    };

    ArrayList() = default;
    ArrayList(const ArrayList&) = delete;
    ArrayList& operator=(const ArrayList&) = delete;
    ArrayList(ArrayList&& o) noexcept { take(o); }
    ArrayList& operator=(ArrayList&& o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    ~ArrayList() { release(); }

    std::size_t size() const { return n_; }
    // Room for n items of argument `argname`; call once, before the first push_back.
    void reserve(std::size_t n, const char* argname);
    // Appends `a`, a 1-D float64 array, taking a new reference.
    void push_back(PyArrayObject* a);
    // settle_array for every array: the conversion error of a call given the
    // arrays as they are now, else their views. Call after the last step
    // that can run Python code and before any other check.
    void settle();
    // Item i as a slice, as settle() read it; raises the not-contiguous TypeError.
    common::Slice slice(std::size_t i) const;

private:
    // Every module's input count fits in place; longer lists spill to the heap.
    static constexpr std::size_t inline_count = 6;
    Item* items() { return heap_ ? heap_.get() : small_; }
    const Item* items() const { return heap_ ? heap_.get() : small_; }
    void release() noexcept {
        Item* it = items();
        for (std::size_t i = 0; i < n_; ++i) Py_DECREF(it[i].array);
        n_ = 0;
        heap_.reset();
    }
    void take(ArrayList& o) noexcept {
        n_ = std::exchange(o.n_, 0);
        argname_ = o.argname_;
        settled_ = o.settled_;
        heap_ = std::move(o.heap_);
        if (!heap_) std::copy(o.small_, o.small_ + n_, small_);
    }

    std::size_t n_ = 0;
    const char* argname_ = "";
    bool settled_ = false;
    std::unique_ptr<Item[]> heap_;
    Item small_[inline_count];
};
ArrayList convert_arrays(PyObject* obj, const char* argname);
// One 1-D float64 array (borrowed from obj). Read it with settle_array once
// the call's conversions are done.
PyArrayObject* convert_array(PyObject* obj, const char* argname);
std::vector<ArrayList> convert_array_lists(PyObject* obj, const char* argname);
std::vector<double> convert_doubles(PyObject* obj, const char* argname);
std::vector<std::vector<double>> convert_double_lists(PyObject* obj, const char* argname);
// None gives an empty selection. `storage` keeps the booleans.
void convert_bool_list(PyObject* obj, const char* argname, std::vector<char>& storage);
inline void convert_bools(PyObject* obj, const char* argname, std::vector<char>& storage) {
    storage.clear();
    if (obj && obj != Py_None) convert_bool_list(obj, argname, storage);
}
// A dict whose keys and values are all str; returns the "inner" value or
// raises the missing-key ValueError.
std::string convert_state_dict(PyObject* obj, const char* argname);
// A str's UTF-8 text (borrowed from obj).
std::string_view convert_str(PyObject* obj, const char* argname);

// The TypeError of a failed conversion: "argument '<argname>': <reason>".
[[noreturn]] void conversion_error(const char* argname, const std::string& reason);
// The same for an object of the wrong type: "'<type>' object cannot be converted to '<target>'".
[[noreturn]] void cannot_convert(const char* argname, PyObject* obj, const char* target);

template <std::size_t N>
common::Inputs<N> as_inputs(const ArrayList& l) {
    common::Inputs<N> in{};
    for (std::size_t i = 0; i < N; ++i) in[i] = l.slice(i);
    return in;
}
// One asset's arrays as slices, stopping at the first that is not contiguous.
std::vector<common::Slice> collect_input_slices(const ArrayList& l);

// ---------------------------------------------------------------- results

PyObject* to_pystr(std::string_view s);
PyObject* info_to_pydict(const types::IndicatorInfo& info);
// Creates what output arrays need once per process (their base object type);
// -1 with the error set on failure.
int init_output_arrays();
// Hands each non-empty vector to a NumPy array without copying.
PyObject* vecs_to_pyarrays(common::Outputs&& vectors);
PyObject* simd_vecs_to_pyarrays(std::vector<common::Outputs>&& lanes);
// The last two lists of one-bar outputs a function returned. A caller who
// dropped one (the usual case: a value read from it, or the name rebound to
// the next result) gets it back with new values instead of a new list and
// new arrays, which cost more than the update itself.
struct KeptOutputs {
    static constexpr std::size_t max_values = 16;  // per output; longer outputs are never kept
    PyObject* lists[2] = {nullptr, nullptr};
};
// vecs_to_pyarrays, reusing a list `kept` holds when that cannot be told
// apart from a new one. Lists that `kept` lets go are moved into `stale`, for
// the caller to drop once it holds no borrow: dropping one may run Python code.
PyObject* bar_outputs_to_pyarrays(common::Outputs&& vectors, KeptOutputs& kept, std::span<Ref, 2> stale);
PyObject* to_pyint(math::MinLen v);

// ---------------------------------------------------------------- registry

// Every submodule registers its hook from its own folder (KELVOX_BIND_MODULE
// or KELVOX_REGISTER_MODULE) while the extension loads; the module body then
// calls the hooks in registration order: alphabetical, except that trvi
// comes directly after trendmode.
using ModuleHook = int (*)(PyObject* parent);
struct ModuleRegistrar {
    ModuleRegistrar(const char* name, ModuleHook hook);
};
// Calls every registered hook in order; the first error stops.
int register_all_modules(PyObject* parent);

// ---------------------------------------------------------------- pickling

// State objects (and the candlestick module's ForecastType values) have no
// constructor, yet pickle and copy: each class registers under a kind name
// how an instance becomes plain data (`save`) and how a new one is made from
// that data (`restore`). Pickle, copy and deepcopy reach the reducer through
// copyreg, so the classes themselves gain no attribute; what pickle stores is
// (kelvox._restore, (kind, data)).
using SaveFn = PyObject* (*)(PyObject* self);
using RestoreFn = PyObject* (*)(PyObject* data);
// Records a class once (a second call for the same class is ignored).
void register_picklable(PyTypeObject* type, std::string_view kind, SaveFn save, RestoreFn restore);
// Adds the private `_restore` to the root module (outside __all__) and hands
// every registered class to copyreg; -1 with the error set on failure.
int install_pickling(PyObject* root);

// ---------------------------------------------------------------- guard

template <class F>
PyObject* guarded(F&& body) noexcept {
    try {
        return body();
    } catch (const PyErrorSet&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
        return nullptr;
    } catch (const std::exception& e) {
        PyErr_SetString(internal_error_type(), e.what());
        return nullptr;
    } catch (...) {
        PyErr_SetString(internal_error_type(), "unknown internal error");
        return nullptr;
    }
}

}  // namespace kelvox::python

// Registers submodule `name`'s hook `hook` (a function of `int(PyObject*)`).
// Use once per submodule, at namespace scope of its binding source.
#define KELVOX_REGISTER_MODULE(name, hook) \
    static const ::kelvox::python::ModuleRegistrar kelvox_registers_##name{#name, hook};
