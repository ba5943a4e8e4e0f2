// Docstring texts that several modules share, written once with the module's
// facts in braces; the binder fills them in from the description.
//
//   {label}    the first-wording label ("SMA", "ChaikinMF")
//   {name}     the info record's full name ("Simple Moving Average")
//   {state}    the state class ("SmaState")
//   {inputs}   the input names ("high, low, close")
//   {outputs}  the output names ("adx")
//   {optional_outputs}  the optional output names ("dx, atr, tr")
//   {plus_optional_outputs}  " + optional outputs [dx, atr, tr]", or nothing
//                            where the module has no optional outputs
//
// Every docstring of a description may name these; a brace that names none of
// them stops the build (well_formed).
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace kelvox::python::docs {

struct Facts {
    std::string label, name, state, inputs, outputs, optional_outputs, plus_optional_outputs;
};

inline constexpr std::array<std::string_view, 7> fact_names = {
    "label", "name", "state", "inputs", "outputs", "optional_outputs", "plus_optional_outputs"};

inline const std::string& fact(const Facts& f, std::string_view key) {
    const std::string* values[] = {&f.label,   &f.name,           &f.state,
                                   &f.inputs,  &f.outputs,        &f.optional_outputs,
                                   &f.plus_optional_outputs};
    std::size_t k = 0;
    while (fact_names[k] != key) ++k;  // well_formed has checked the key
    return *values[k];
}

// Whether every brace in `text` (null: no text) names a fact.
consteval bool well_formed(const char* text) {
    if (!text) return true;
    const std::string_view t(text);
    for (std::size_t at = t.find_first_of("{}"); at != std::string_view::npos; at = t.find_first_of("{}", at)) {
        const std::size_t end = t.find('}', at);
        if (t[at] == '}' || end == std::string_view::npos) return false;
        const std::string_view key = t.substr(at + 1, end - at - 1);
        bool known = false;
        for (std::string_view n : fact_names) known = known || n == key;
        if (!known) return false;
        at = end + 1;
    }
    return true;
}

// `text` with each {fact} replaced by the module's.
inline std::string filled(std::string_view text, const Facts& f) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', from)) {
        const std::size_t end = text.find('}', at);
        out += text.substr(from, at - from);
        out += fact(f, text.substr(at + 1, end - at - 1));
        from = end + 1;
    }
    out += text.substr(from);
    return out;
}

// The multi-asset text of the modules that describe their lane path in
// general terms only.
inline constexpr const char* standard_assets = R"(Calculate {label} for multiple assets using SIMD operations

This function processes multiple assets simultaneously for improved performance
using SIMD (Single Instruction, Multiple Data) operations.

Parameters:
- inputs: Vector of asset inputs for {label} calculation
- options: Vector of options for {label} calculation
- optional_outputs: Optional list of booleans for additional outputs

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of {label} results for each asset
  - states: Vector of {state} objects for continuing calculations

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

// batch_indicator's text that lists the inputs and the outputs.
inline constexpr const char* listed_batch = R"(Continue calculation with new data

Args:
    inputs: Array of input arrays [{inputs}]

Returns:
    List of output arrays [{outputs}]{plus_optional_outputs})";

// batch_indicator's text that lists the inputs and the outputs under the
// label, with the optional outputs the state can add.
inline constexpr const char* labelled_optional_batch = R"(Continue calculation with new data

Args:
    inputs: Array of input arrays [{inputs}]
    optional_outputs: Optional list of booleans for additional outputs [{optional_outputs}]

Returns:
    List of output arrays (for {label}: [{outputs}] + optional [{optional_outputs}]))";

// The first wording's texts of the state class and of its get_info(), which
// name the state by the label or by the full name.
inline constexpr const char* state_class_doc = "{label} State wrapper for Python";
inline constexpr const char* state_info = "{label} State - internal state for {name}";
inline constexpr const char* named_state_class_doc = "{name} State wrapper for Python";
inline constexpr const char* named_state_info = "{name} State - internal state for {name}";

// The one-line docstrings of info, min_data and the state's get_info and
// pickle methods, in the two phrasings of the first wording.
struct ShortTexts {
    const char* info;
    const char* min_data;
    const char* get_info;
    const char* getstate;
    const char* setstate;
};
inline constexpr ShortTexts no_short_texts = {"", "", "", "", ""};
inline constexpr ShortTexts brief_short_texts = {
    "Get {label} info", "Get minimum data required", "Get indicator info",
    "Implement Python's pickle protocol - returns state as Python dict/primitives",
    "Implement Python's pickle protocol - restores state from Python dict/primitives"};
inline constexpr ShortTexts full_short_texts = {
    "Get {label} indicator information", "Get minimum data length required for {label} calculation",
    brief_short_texts.get_info, brief_short_texts.getstate, brief_short_texts.setstate};

}  // namespace kelvox::python::docs
