#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>

#include "core/internal_error.hpp"
#include "python/py.hpp"

namespace kelvox::python {

void raise(PyObject* type, const std::string& message) {
    PyErr_SetString(type, message.c_str());
    throw PyErrorSet{};
}

std::string fmt(std::string_view templ, std::initializer_list<std::string> args) {
    std::string out;
    auto it = args.begin();
    for (std::size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] == '{' && i + 1 < templ.size() && templ[i + 1] == '}' && it != args.end()) {
            out += *it++;
            ++i;
        } else {
            out += templ[i];
        }
    }
    return out;
}

PyObject* internal_error_type() {
    // Created once per process; kept alive for the life of the interpreter.
    static PyObject* type = PyErr_NewExceptionWithDoc(
        "kelvox.InternalError", "A broken internal invariant of kelvox (a bug, never bad input).",
        PyExc_BaseException, nullptr);
    return type;
}

int add_to_module(PyObject* module, const char* name, PyObject* value) {
    Ref val(value);
    if (!val) return -1;
    PyObject* all = PyObject_GetAttrString(module, "__all__");
    Ref all_ref(all);
    if (!all) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return -1;
        PyErr_Clear();
        all_ref = Ref(PyList_New(0));
        if (!all_ref || PyObject_SetAttrString(module, "__all__", all_ref.get()) < 0) return -1;
    } else if (!PyList_Check(all)) {
        PyErr_SetString(PyExc_TypeError, "`__all__` must be a list");
        return -1;
    }
    Ref n(PyUnicode_FromString(name));
    if (!n || PyList_Append(all_ref.get(), n.get()) < 0) return -1;
    return PyObject_SetAttrString(module, name, val.get());
}

// ---------------------------------------------------------------- arguments

void bind_args_general(const ArgSpec& spec, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                       PyObject** out) {
    const std::size_t given_kw = kwnames ? static_cast<std::size_t>(PyTuple_GET_SIZE(kwnames)) : 0;
    const std::size_t npos = static_cast<std::size_t>(nargs);
    for (std::size_t i = 0; i < spec.count; ++i) out[i] = nullptr;
    if (npos + given_kw > spec.count) {
        // CPython says "keyword arguments" when none was given by position.
        PyErr_Format(PyExc_TypeError, "%s() takes at most %zu %sargument%s (%zu given)", spec.fname, spec.count,
                     npos == 0 ? "keyword " : "", spec.count == 1 ? "" : "s", npos + given_kw);
        propagate();
    }
    for (std::size_t i = 0; i < npos; ++i) out[i] = args[i];
    for (std::size_t k = 0; k < given_kw; ++k) {
        PyObject* key = PyTuple_GET_ITEM(kwnames, k);
        std::size_t idx = spec.count;
        for (std::size_t i = 0; i < spec.count; ++i) {
            if (PyUnicode_CompareWithASCIIString(key, spec.names[i]) == 0) {
                idx = i;
                break;
            }
        }
        if (idx == spec.count) {
            PyErr_Format(PyExc_TypeError, "'%U' is an invalid keyword argument for %s()", key, spec.fname);
            propagate();
        }
        if (idx < npos) {
            PyErr_Format(PyExc_TypeError, "argument for %s() given by name ('%s') and position (%zu)", spec.fname,
                         spec.names[idx], idx + 1);
            propagate();
        }
        out[idx] = args[npos + k];
    }
    for (std::size_t i = 0; i < spec.required; ++i) {
        if (!out[i]) {
            PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s' (pos %zu)", spec.fname, spec.names[i],
                         i + 1);
            propagate();
        }
    }
}

void conversion_error(const char* argname, const std::string& reason) {
    raise_type(std::string("argument '") + argname + "': " + reason);
}

namespace {

std::string type_name_of(PyObject* o) { return Py_TYPE(o)->tp_name; }

}  // namespace

void cannot_convert(const char* argname, PyObject* obj, const char* target) {
    conversion_error(argname, "'" + type_name_of(obj) + "' object cannot be converted to '" + target + "'");
}

namespace {

// Python code run by a conversion (a sequence's __iter__ or __getitem__, a
// number's __float__) failed. A TypeError or OverflowError says the object is
// of the wrong kind and becomes the argument's conversion error; anything
// else (a borrow conflict, KeyboardInterrupt, MemoryError, the caller's own
// exception) is not ours to rename and propagates unchanged.
void conversion_failed(const char* argname, const std::string& reason) {
    if (PyErr_ExceptionMatches(PyExc_TypeError) || PyErr_ExceptionMatches(PyExc_OverflowError)) {
        PyErr_Clear();
        conversion_error(argname, reason);
    }
    propagate();
}

// A sequence that is not a string, as a tuple or list that holds its items
// and that no Python code can change: an item's __float__ or an inner
// sequence's __len__, run while the items are converted, may empty or refill
// the caller's list, so a list is read from a copy of its item references,
// never from its own item array. A tuple cannot change; any other sequence
// becomes a new list that only this call holds.
Ref fast_sequence(PyObject* obj, const char* argname, const char* what) {
    if (PyTuple_CheckExact(obj)) return Ref(Py_NewRef(obj));
    if (PyList_CheckExact(obj)) return Ref(check(PyList_AsTuple(obj)));
    if (PyUnicode_Check(obj) || PyBytes_Check(obj) || PyByteArray_Check(obj) || !PySequence_Check(obj))
        cannot_convert(argname, obj, what);
    Ref seq(PySequence_Fast(obj, "expected a sequence"));
    if (!seq) conversion_failed(argname, "'" + type_name_of(obj) + "' object cannot be converted to '" + what + "'");
    return seq;
}

// The conversion error of an item that is not a 1-D float64 array in native
// byte order (kept out of line: the accepted case is all a call needs inline).
[[noreturn, gnu::noinline, gnu::cold]] void reject_array(PyObject* item, const char* argname) {
    if (!PyArray_Check(item))
        cannot_convert(argname, item, "PyArray");
    auto* a = reinterpret_cast<PyArrayObject*>(item);
    if (PyArray_NDIM(a) != 1)
        conversion_error(argname, "dimensionality mismatch: expected 1, got " + std::to_string(PyArray_NDIM(a)));
    PyArray_Descr* d = PyArray_DESCR(a);
    if (d->type_num != NPY_DOUBLE || !PyArray_ISNOTSWAPPED(a)) {
        Ref from(PyObject_Str(reinterpret_cast<PyObject*>(d)));
        std::string name = from ? PyUnicode_AsUTF8(from.get()) : "?";
        conversion_error(argname, "type mismatch: expected float64, got " + name);
    }
    throw std::logic_error("reject_array: the array is acceptable");
}

PyArrayObject* as_float_array(PyObject* item, const char* argname) {
    if (PyArray_Check(item)) {
        auto* a = reinterpret_cast<PyArrayObject*>(item);
        if (PyArray_NDIM(a) == 1 && PyArray_DESCR(a)->type_num == NPY_DOUBLE && PyArray_ISNOTSWAPPED(a)) return a;
    }
    reject_array(item, argname);
}

}  // namespace

ArrayView settle_array(PyArrayObject* a, const char* argname) {
    as_float_array(reinterpret_cast<PyObject*>(a), argname);
    const npy_intp n = PyArray_DIM(a, 0);
    const bool usable = n == 0 || (PyArray_ISALIGNED(a) &&
                                   (PyArray_IS_C_CONTIGUOUS(a) || PyArray_IS_F_CONTIGUOUS(a)) && PyArray_DATA(a));
    return ArrayView{static_cast<const double*>(PyArray_DATA(a)), static_cast<std::size_t>(n), usable};
}

common::Slice as_slice(const ArrayView& v) {
    if (v.size == 0) return {};
    if (!v.usable) raise_type("The given array is not contiguous or is misaligned.");
    return common::Slice(v.data, v.size);
}

void ArrayList::reserve(std::size_t n, const char* argname) {
    argname_ = argname;
    if (n > inline_count) heap_ = std::make_unique<Item[]>(n);
}

void ArrayList::push_back(PyArrayObject* a) {
    Py_INCREF(a);
    items()[n_++] = Item{a, {}};
}

void ArrayList::settle() {
    Item* it = items();
    for (std::size_t i = 0; i < n_; ++i) it[i].view = settle_array(it[i].array, argname_);
    settled_ = true;
}

common::Slice ArrayList::slice(std::size_t i) const {
    ensure(settled_, "input slices are taken after the arrays are settled");
    return as_slice(items()[i].view);
}

ArrayList convert_arrays(PyObject* obj, const char* argname) {
    // Lists and tuples are read in place: no Python code runs while the items
    // are taken (each gets its own reference), so the list cannot change
    // under the loop.
    Ref seq;
    PyObject* s = obj;
    if (!PyList_CheckExact(obj) && !PyTuple_CheckExact(obj)) {
        seq = fast_sequence(obj, argname, "Sequence");
        s = seq.get();
    }
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(s);
    PyObject** items = PySequence_Fast_ITEMS(s);
    ArrayList out;
    out.reserve(static_cast<std::size_t>(n), argname);
    for (Py_ssize_t i = 0; i < n; ++i) out.push_back(as_float_array(items[i], argname));
    return out;
}

PyArrayObject* convert_array(PyObject* obj, const char* argname) { return as_float_array(obj, argname); }

std::vector<ArrayList> convert_array_lists(PyObject* obj, const char* argname) {
    Ref seq = fast_sequence(obj, argname, "Sequence");
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(seq.get());
    PyObject** items = PySequence_Fast_ITEMS(seq.get());
    std::vector<ArrayList> out;
    out.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) out.push_back(convert_arrays(items[i], argname));
    return out;
}

std::vector<double> convert_doubles(PyObject* obj, const char* argname) {
    Ref seq = fast_sequence(obj, argname, "Sequence");
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(seq.get());
    PyObject** items = PySequence_Fast_ITEMS(seq.get());
    std::vector<double> out(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* it = items[i];
        double v;
        if (PyFloat_CheckExact(it)) {
            v = PyFloat_AS_DOUBLE(it);
        } else if (PyUnicode_Check(it) || PyBytes_Check(it)) {
            conversion_error(argname, "'" + type_name_of(it) + "' object cannot be interpreted as a float");
        } else {
            v = PyFloat_AsDouble(it);
            if (v == -1.0 && PyErr_Occurred())
                conversion_failed(argname, "'" + type_name_of(it) + "' object cannot be interpreted as a float");
        }
        out[static_cast<std::size_t>(i)] = v;
    }
    return out;
}

std::vector<std::vector<double>> convert_double_lists(PyObject* obj, const char* argname) {
    Ref seq = fast_sequence(obj, argname, "Sequence");
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(seq.get());
    PyObject** items = PySequence_Fast_ITEMS(seq.get());
    std::vector<std::vector<double>> out;
    out.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) out.push_back(convert_doubles(items[i], argname));
    return out;
}

void convert_bool_list(PyObject* obj, const char* argname, std::vector<char>& storage) {
    Ref seq = fast_sequence(obj, argname, "Sequence");
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(seq.get());
    PyObject** items = PySequence_Fast_ITEMS(seq.get());
    storage.resize(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* it = items[i];
        if (!PyBool_Check(it))
            cannot_convert(argname, it, "PyBool");
        storage[static_cast<std::size_t>(i)] = it == Py_True;
    }
}

std::string convert_state_dict(PyObject* obj, const char* argname) {
    if (!PyDict_Check(obj))
        cannot_convert(argname, obj, "PyDict");
    Py_ssize_t pos = 0;
    PyObject *key, *value;
    while (PyDict_Next(obj, &pos, &key, &value)) {
        if (!PyUnicode_Check(key))
            cannot_convert(argname, key, "PyString");
        if (!PyUnicode_Check(value))
            cannot_convert(argname, value, "PyString");
    }
    PyObject* inner = PyDict_GetItemString(obj, "inner");
    if (!inner) raise_value("Missing 'inner' key in state");
    Py_ssize_t len = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(inner, &len);
    if (!utf8) {
        PyErr_Clear();
        conversion_error(argname, "the \"inner\" text is not valid unicode");
    }
    return std::string(utf8, static_cast<std::size_t>(len));
}

std::string_view convert_str(PyObject* obj, const char* argname) {
    if (!PyUnicode_Check(obj)) cannot_convert(argname, obj, "PyString");
    Py_ssize_t len = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(obj, &len);
    if (!utf8) {
        PyErr_Clear();
        conversion_error(argname, "the text is not valid unicode");
    }
    return std::string_view(utf8, static_cast<std::size_t>(len));
}

std::vector<common::Slice> collect_input_slices(const ArrayList& l) {
    std::vector<common::Slice> out;
    out.reserve(l.size());
    for (std::size_t i = 0; i < l.size(); ++i) out.push_back(l.slice(i));
    return out;
}

// ---------------------------------------------------------------- results

namespace {

PyObject* names_list(types::Names names) {
    Ref list(check(PyList_New(static_cast<Py_ssize_t>(names.size()))));
    for (std::size_t i = 0; i < names.size(); ++i) {
        PyObject* s = check(PyUnicode_FromStringAndSize(names[i].data(), static_cast<Py_ssize_t>(names[i].size())));
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), s);
    }
    return list.release();
}

void set_item(PyObject* dict, const char* key, PyObject* value) {
    Ref v(check(value));
    if (PyDict_SetItemString(dict, key, v.get()) < 0) propagate();
}

// The base object of an output array: owns the vector whose buffer the array
// views, so one small object is all an output costs beyond the array itself.
struct OutputOwner {
    PyObject_HEAD
    common::Vec vec;
};

PyTypeObject* output_owner_type = nullptr;
PyArray_Descr* float64_descr = nullptr;
// The flags of a freshly made output array.
int fresh_output_flags = -1;

// Freed owners kept for the next outputs, as CPython keeps its own small
// objects; the GIL guards the list (without one, owners are always freed).
constexpr int kept_owners_max = 16;
PyObject* kept_owners[kept_owners_max];
int kept_owners_count = 0;

OutputOwner* new_output_owner() {
#ifndef Py_GIL_DISABLED
    if (kept_owners_count > 0) {
        PyObject* o = PyObject_Init(kept_owners[--kept_owners_count], output_owner_type);
        return reinterpret_cast<OutputOwner*>(o);
    }
#endif
    OutputOwner* o = PyObject_New(OutputOwner, output_owner_type);
    if (!o) propagate();
    return o;
}

void output_owner_dealloc(PyObject* self) {
    PyTypeObject* tp = Py_TYPE(self);
    std::destroy_at(&reinterpret_cast<OutputOwner*>(self)->vec);
#ifndef Py_GIL_DISABLED
    if (kept_owners_count < kept_owners_max)
        kept_owners[kept_owners_count++] = self;
    else
#endif
        PyObject_Free(self);
    Py_DECREF(tp);
}

// A NumPy array viewing `v`'s buffer, owned through an OutputOwner.
PyObject* output_array(common::Vec&& v) {
    OutputOwner* owner = new_output_owner();
    new (&owner->vec) common::Vec(std::move(v));
    Ref base(reinterpret_cast<PyObject*>(owner));
    npy_intp dims[1] = {static_cast<npy_intp>(owner->vec.size())};
    Py_INCREF(float64_descr);  // stolen by the call
    PyObject* arr = PyArray_NewFromDescr(&PyArray_Type, float64_descr, 1, dims, nullptr, owner->vec.data(),
                                         NPY_ARRAY_CARRAY, nullptr);
    if (!arr) propagate();
    // What PyArray_SetBaseObject does for a base that is not an array, on an
    // array that has none yet, without its checks.
    reinterpret_cast<PyArrayObject_fields*>(arr)->base = base.release();
    fresh_output_flags = PyArray_FLAGS(reinterpret_cast<PyArrayObject*>(arr));
    return arr;
}

}  // namespace

int init_output_arrays() {
    if (output_owner_type) return 0;
    static PyType_Slot slots[] = {{Py_tp_dealloc, reinterpret_cast<void*>(output_owner_dealloc)}, {0, nullptr}};
    static PyType_Spec spec = {"kelvox.OutputBuffer", static_cast<int>(sizeof(OutputOwner)), 0,
                               Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, slots};
    float64_descr = PyArray_DescrFromType(NPY_DOUBLE);
    if (!float64_descr) return -1;
    output_owner_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&spec));
    return output_owner_type ? 0 : -1;
}

PyObject* to_pystr(std::string_view s) {
    return check(PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size())));
}

PyObject* info_to_pydict(const types::IndicatorInfo& info) {
    Ref d(check(PyDict_New()));
    set_item(d.get(), "name", to_pystr(info.name));
    set_item(d.get(), "full_name", to_pystr(info.full_name));
    set_item(d.get(), "indicator_type", to_pystr(types::type_name(info.indicator_type)));
    set_item(d.get(), "inputs", names_list(info.inputs));
    set_item(d.get(), "options", names_list(info.options));
    set_item(d.get(), "outputs", names_list(info.outputs));
    set_item(d.get(), "optional_outputs", names_list(info.optional_outputs));
    Ref groups(check(PyList_New(0)));
    for (const auto& g : info.display_groups) {
        Ref gd(check(PyDict_New()));
        set_item(gd.get(), "id", to_pystr(g.id));
        set_item(gd.get(), "label", to_pystr(g.label));
        set_item(gd.get(), "display_type", to_pystr(types::display_type_name(g.display_type)));
        set_item(gd.get(), "outputs", names_list(g.outputs));
        if (g.offset.empty()) {
            Py_INCREF(Py_None);
            set_item(gd.get(), "offset", Py_None);
        } else {
            set_item(gd.get(), "offset", to_pystr(g.offset));
        }
        if (PyList_Append(groups.get(), gd.get()) < 0) propagate();
    }
    set_item(d.get(), "display_groups", groups.release());
    return d.release();
}

PyObject* vecs_to_pyarrays(common::Outputs&& vectors) {
    Py_ssize_t n = 0;
    for (const auto& v : vectors) n += !v.empty();
    Ref list(check(PyList_New(n)));
    Py_ssize_t k = 0;
    for (auto& v : vectors)
        if (!v.empty()) PyList_SET_ITEM(list.get(), k++, output_array(std::move(v)));
    return list.release();
}

namespace {

// Whether `list`, made by bar_outputs_to_pyarrays, is held by nothing but
// the caller's `KeptOutputs` and holds, in order, one array per non-empty
// vector of `vectors`, each of that vector's length, as it was made: a 1-D
// float64 array nothing else refers to (no reference, view, buffer export
// or weak reference), unchanged in shape, type and flags, viewing the whole
// buffer of an owner that only it holds. Such a list is out of every
// caller's reach; writing new values into its arrays is unobservable.
bool reusable(PyObject* list, const common::Outputs& vectors, Py_ssize_t n) {
    if (Py_REFCNT(list) != 1 || PyList_GET_SIZE(list) != n) return false;
    Py_ssize_t k = 0;
    for (const auto& v : vectors) {
        if (v.empty()) continue;
        PyObject* item = PyList_GET_ITEM(list, k++);
        if (!PyArray_CheckExact(item) || Py_REFCNT(item) != 1) return false;
        auto* a = reinterpret_cast<PyArrayObject*>(item);
        if (reinterpret_cast<PyArrayObject_fields*>(a)->weakreflist != nullptr || PyArray_DESCR(a) != float64_descr ||
            PyArray_FLAGS(a) != fresh_output_flags || PyArray_NDIM(a) != 1 ||
            PyArray_DIM(a, 0) != static_cast<npy_intp>(v.size()) || PyArray_STRIDE(a, 0) != sizeof(double))
            return false;
        PyObject* base = PyArray_BASE(a);
        if (!base || Py_TYPE(base) != output_owner_type || Py_REFCNT(base) != 1) return false;
        const common::Vec& held = reinterpret_cast<OutputOwner*>(base)->vec;
        if (held.data() != PyArray_DATA(a) || held.size() != v.size()) return false;
    }
    return true;
}

}  // namespace

PyObject* bar_outputs_to_pyarrays(common::Outputs&& vectors, KeptOutputs& kept, std::span<Ref, 2> stale) {
#ifdef Py_GIL_DISABLED
    (void)kept;
    (void)stale;
    return vecs_to_pyarrays(std::move(vectors));
#else
    Py_ssize_t n = 0;
    bool short_outputs = true;
    for (const auto& v : vectors)
        if (!v.empty()) {
            ++n;
            short_outputs = short_outputs && v.size() <= KeptOutputs::max_values;
        }
    if (n == 0 || !short_outputs) return vecs_to_pyarrays(std::move(vectors));
    // A kept list the caller dropped is reused if it can be, else let go (it
    // may hold whatever the caller put in it).
    PyObject* reuse = nullptr;
    for (std::size_t i = 0; i < 2; ++i) {
        PyObject* list = kept.lists[i];
        if (!list || Py_REFCNT(list) != 1) continue;
        if (!reusable(list, vectors, n)) {
            stale[i] = Ref(std::exchange(kept.lists[i], nullptr));
        } else if (!reuse) {
            reuse = list;
        }
    }
    if (reuse) {
        Py_ssize_t k = 0;
        for (const auto& v : vectors)
            if (!v.empty()) {
                auto* a = reinterpret_cast<PyArrayObject*>(PyList_GET_ITEM(reuse, k++));
                std::copy(v.begin(), v.end(), static_cast<double*>(PyArray_DATA(a)));
            }
        return Py_NewRef(reuse);
    }
    PyObject* list = vecs_to_pyarrays(std::move(vectors));
    // None could be reused: this one is kept, with the newer of the others.
    if (kept.lists[1]) stale[1] = Ref(kept.lists[1]);
    kept.lists[1] = kept.lists[0];
    kept.lists[0] = Py_NewRef(list);
    return list;
#endif
}

PyObject* simd_vecs_to_pyarrays(std::vector<common::Outputs>&& lanes) {
    Ref list(check(PyList_New(static_cast<Py_ssize_t>(lanes.size()))));
    for (std::size_t i = 0; i < lanes.size(); ++i)
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), vecs_to_pyarrays(std::move(lanes[i])));
    return list.release();
}

// ---------------------------------------------------------------- registry

namespace {

struct RegisteredModule {
    std::string name;
    ModuleHook hook;
};

// Filled by the registrars while the extension loads.
std::vector<RegisteredModule>& registered_modules() {
    static std::vector<RegisteredModule> v;
    return v;
}

// Where a name stands in the registration order: trvi sorts as if it were
// "trendmode~", directly after trendmode and ahead of trima.
std::string order_key(const std::string& name) { return name == "trvi" ? "trendmode~" : name; }

}  // namespace

ModuleRegistrar::ModuleRegistrar(const char* name, ModuleHook hook) {
    registered_modules().push_back(RegisteredModule{name, hook});
}

int register_all_modules(PyObject* parent) {
    auto modules = registered_modules();
    std::sort(modules.begin(), modules.end(),
              [](const RegisteredModule& a, const RegisteredModule& b) { return order_key(a.name) < order_key(b.name); });
    for (std::size_t i = 1; i < modules.size(); ++i)
        if (modules[i].name == modules[i - 1].name) {
            PyErr_Format(PyExc_SystemError, "submodule '%s' registered twice", modules[i].name.c_str());
            return -1;
        }
    for (const auto& m : modules)
        if (m.hook(parent) < 0) return -1;
    return 0;
}

// ---------------------------------------------------------------- pickling

namespace {

struct Picklable {
    PyTypeObject* type;
    std::string kind;
    SaveFn save;
    RestoreFn restore;
};

// Filled while the submodules register, read afterwards: one entry per
// class, for the life of the process.
std::vector<Picklable>& picklables() {
    static std::vector<Picklable> v;
    return v;
}

// kelvox._restore, the one object pickle names.
PyObject* restore_function = nullptr;

PyObject* restore(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    return guarded([&]() -> PyObject* {
        if (nargs != 2) raise_type(fmt("_restore() takes exactly 2 arguments ({} given)", {str(static_cast<std::size_t>(nargs))}));
        const std::string_view kind = convert_str(args[0], "kind");
        for (const auto& p : picklables())
            if (p.kind == kind) return check(p.restore(args[1]));
        raise_value(fmt("no state kind '{}' in kelvox", {std::string(kind)}));
    });
}

PyObject* reduce(PyObject*, PyObject* obj) {
    return guarded([&]() -> PyObject* {
        for (const auto& p : picklables()) {
            if (Py_TYPE(obj) != p.type) continue;
            Ref data(check(p.save(obj)));
            Ref kind(to_pystr(p.kind));
            Ref args(check(PyTuple_Pack(2, kind.get(), data.get())));
            return check(PyTuple_Pack(2, restore_function, args.get()));
        }
        raise_type(fmt("cannot pickle '{}' object", {std::string(Py_TYPE(obj)->tp_name)}));
    });
}

// The recipe of a state object's own __reduce_ex__(protocol) and
// __reduce__(): the registered reducer's, so that a pickler with a dispatch
// table of its own (which does not consult copyreg) pickles it too.
PyObject* reduce_ex_method(PyObject* self, PyObject* protocol) {
    Ref p(PyNumber_Index(protocol));
    if (!p) return nullptr;
    return reduce(nullptr, self);
}

PyObject* reduce_method(PyObject* self, PyObject*) { return reduce(nullptr, self); }

PyMethodDef reduce_ex_def = {"__reduce_ex__", reduce_ex_method, METH_O,
                             "__reduce_ex__($self, protocol, /)\n--\n\nHelper for pickle."};
PyMethodDef reduce_method_def = {"__reduce__", reduce_method, METH_NOARGS,
                                 "__reduce__($self, /)\n--\n\nHelper for pickle."};

PyMethodDef restore_def = {"_restore", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(restore)),
                           METH_FASTCALL, "_restore(kind, data)\n--\n\nA pickled kelvox object, made again."};
PyMethodDef reduce_def = {"_reduce", reduce, METH_O, nullptr};

}  // namespace

void register_picklable(PyTypeObject* type, std::string_view kind, SaveFn save, RestoreFn restore) {
    for (const auto& p : picklables())
        if (p.type == type) return;
    picklables().push_back(Picklable{type, std::string(kind), save, restore});
}

int install_pickling(PyObject* root) {
    Ref name(PyUnicode_FromString("kelvox"));
    if (!name) return -1;
    if (!restore_function) {
        restore_function = PyCFunction_NewEx(&restore_def, nullptr, name.get());
        if (!restore_function) return -1;
    }
    // Not in __all__: the root module's listed names stay as they are.
    if (PyObject_SetAttrString(root, "_restore", restore_function) < 0) return -1;
    Ref reducer(PyCFunction_NewEx(&reduce_def, nullptr, name.get()));
    Ref copyreg(PyImport_ImportModule("copyreg"));
    if (!reducer || !copyreg) return -1;
    for (const auto& p : picklables()) {
        Ref r(PyObject_CallMethod(copyreg.get(), "pickle", "OO", reinterpret_cast<PyObject*>(p.type), reducer.get()));
        if (!r) return -1;
        // Names every object already has, so the class shows no new one.
        for (PyMethodDef* def : {&reduce_ex_def, &reduce_method_def}) {
            Ref method(PyDescr_NewMethod(p.type, def));
            if (!method || PyObject_SetAttrString(reinterpret_cast<PyObject*>(p.type), def->ml_name, method.get()) < 0)
                return -1;
        }
    }
    return 0;
}

PyObject* to_pyint(math::MinLen v) {
    const auto hi = static_cast<std::uint64_t>(v >> 64);
    const auto lo = static_cast<std::uint64_t>(v);
    if (hi == 0) return check(PyLong_FromUnsignedLongLong(lo));
    Ref h(check(PyLong_FromUnsignedLongLong(hi)));
    Ref shift(check(PyLong_FromLong(64)));
    Ref shifted(check(PyNumber_Lshift(h.get(), shift.get())));
    Ref l(check(PyLong_FromUnsignedLongLong(lo)));
    return check(PyNumber_Or(shifted.get(), l.get()));
}

}  // namespace kelvox::python
