/*
 * Declares the Python binding of the cci submodule. Binding gathers the input, option and output
 * names, the chart display groups, the metadata, the argument order, the error mapping and the
 * docstrings. KELVOX_BIND_MODULE takes that type to build the module on the single-series and lane
 * entry points included here.
 */
#include "indicators/cci/cci.hpp"
#include "indicators/cci/cci_doc.hpp"
#include "indicators/cci/cci_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::cci {

// First wording, the option count tested before the input count, no range
// test in the wrapper, and computation errors of `indicator` raised as
// ValueError "Calculation error: {}".
struct Binding : python::binder::FirstWording {
    using Options = cci::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"cci"};
    // Listed in the order of the optional-output flags, indices 0, 1 and 2, which the lanes code
    // writes as outputs 1 to 3.
    static constexpr std::string_view optional[] = {"sma", "md", "typprice"};
    // sma and typprice share one overlay group because both are prices on the input's scale. md, a
    // distance, gets its own indicator panel.
    static constexpr std::string_view price_group[] = {"sma", "typprice"};
    static constexpr std::string_view md_group[] = {"md"};
    static constexpr types::DisplayGroup groups[] = {
        {"cci", "CCI", outs, "", types::DisplayType::Indicator},
        {"sma_typprice", "Typical Price", price_group, "", types::DisplayType::Overlay},
        {"md", "Mean Deviation", md_group, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"cci", "Commodity Channel Index", ins,    opts,
                                               outs,  optional,                  groups, types::IndicatorType::Momentum};

    static constexpr auto order = python::binder::Order::OptionsFirst;
    static constexpr auto indicator_errors = python::binder::IndicatorErrors::CalcValueError;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = python::docs::listed_batch;
};

}  // namespace kelvox::indicators::cci

KELVOX_BIND_MODULE(cci, kelvox::indicators::cci::Binding)
