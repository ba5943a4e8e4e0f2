// The extension module: initialisation, the module body, the registry of
// indicator submodules and list_indicators.
#define KELVOX_NUMPY_IMPORT
#include "python/py.hpp"

namespace kelvox::bulk_register {

// Calls each submodule's hook in the fixed order; the first error stops.
int register_all_indicator_modules(PyObject* parent) { return python::register_all_modules(parent); }

}  // namespace kelvox::bulk_register

namespace kelvox::python {
namespace {

// A fixed list, not derived from the registry.
constexpr const char* listed_indicators[] = {
    "ad", "adaptivemsw", "adosc", "adx", "adxr", "ao", "apo", "aroon", "aroonosc", "atr", "avgprice", "bbands",
    "bop", "candlestick", "ccfisher", "cci", "chaikinmf", "cmo", "cvi", "cybercycle", "dema", "di", "dm",
    "donchianchannel", "dpo", "dx", "elderray", "ema", "emv", "fisher", "fosc", "highpass", "hilberttransform",
    "hma", "homodynediscriminator", "ichimoku", "instantaneoustrendline", "kama", "kvo", "linreg", "macd", "mama",
    "marketfi", "mass", "max", "md", "medprice", "mfi", "min", "mom", "msw", "natr", "nvi", "obv", "pivotpoint",
    "ppo", "psar", "pvi", "qstick", "roc", "rocr", "roofingfilter", "rsi", "sma", "smaenvelope", "stddev",
    "stoch", "stochrsi", "supersmoother", "supertrend", "tema", "tr", "trendmode", "trima", "trvi", "trix", "tsf",
    "typprice", "ultosc", "vhf", "vidya", "volatility", "vortex", "vosc", "vwap", "vwma", "wad", "wcprice",
    "wilders", "willr", "wma", "zlema"};
// Adding or removing a name must change this count too, or the build stops.
static_assert(std::size(listed_indicators) == 92);

PyObject* list_indicators(PyObject*, PyObject*) {
    // The new list's slots start empty, and each is filled exactly once below.
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(std::size(listed_indicators)));
    if (!list) return nullptr;
    for (std::size_t i = 0; i < std::size(listed_indicators); ++i) {
        PyObject* s = PyUnicode_FromString(listed_indicators[i]);
        if (!s) {
            Py_DECREF(list);
            return nullptr;
        }
        // PyList_SET_ITEM takes over the string's reference, so on a later failure the single
        // Py_DECREF of the list also frees every string already stored.
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), s);
    }
    return list;
}

// The "name()\n--\n\n" opening gives Python a text signature for inspect and help.
PyMethodDef list_indicators_def = {"list_indicators", list_indicators, METH_NOARGS,
                                   "list_indicators()\n--\n\nList all available indicators"};

// Each step returns -1 at the first failure, leaving the Python error set.
int module_body(PyObject* m) {
    if (add_to_module(m, "__version__", PyUnicode_FromString("0.1.10")) < 0) return -1;
    if (add_to_module(m, "__author__", PyUnicode_FromString("Kelvox Contributors")) < 0) return -1;
    if (add_to_module(m, "__description__",
                      PyUnicode_FromString("Python bindings for Kelvox Technical Analysis Library")) < 0)
        return -1;
    Ref indicators(PyModule_New("indicators"));
    if (!indicators) return -1;
    // The submodule is filled before it is attached, so a failed hook leaves the root module
    // without it, and Ref drops it.
    if (bulk_register::register_all_indicator_modules(indicators.get()) < 0) return -1;
    // release() hands the reference over because add_to_module steals it.
    if (add_to_module(m, "indicators", indicators.release()) < 0) return -1;
    if (add_to_module(m, "list_indicators", PyCFunction_NewEx(&list_indicators_def, m, nullptr)) < 0) return -1;
    // Runs last, so copyreg receives every class registered by then.
    return install_pickling(m);
}

int exec_module(PyObject* m) {
    if (!m) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "no module object and no exception set");
        return -1;
    }
    if (!PyModule_Check(m)) {
        PyErr_SetString(PyExc_TypeError, "the object cannot be converted to a module");
        return -1;
    }
    // Loads NumPy's C API table once; a later run of this slot finds it already set.
    if (PyArray_API == nullptr && _import_array() < 0) return -1;
    // Created before any guarded code, which reports C++ failures as this type.
    if (!internal_error_type()) return -1;
    if (init_output_arrays() < 0) return -1;
    // guarded expects an object, so None marks success and is released below.
    PyObject* r = guarded([&]() -> PyObject* {
        if (module_body(m) < 0) return nullptr;
        Py_RETURN_NONE;
    });
    if (!r) return -1;
    Py_DECREF(r);
    return 0;
}

// A single exec slot ends with the zero entry; the interpreter creates the module and then runs
// exec_module.
PyModuleDef_Slot slots[] = {{Py_mod_exec, reinterpret_cast<void*>(exec_module)}, {0, nullptr}};

// A state size of 0 means no per-module state, and no method table because list_indicators is
// added in the body.
PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "kelvox", "Python module for Kelvox", 0, nullptr, slots,
                          nullptr, nullptr, nullptr};

}  // namespace
}  // namespace kelvox::python

// The interpreter finds the extension by this exported name, which must match "kelvox".
extern "C" __attribute__((visibility("default"))) PyObject* PyInit_kelvox() {
    return PyModuleDef_Init(&kelvox::python::module_def);
}
