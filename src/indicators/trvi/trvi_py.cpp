/*
 * Exposes TRVI to Python: Binding supplies the names of the three inputs, the period option and
 * the main and optional outputs, along with the display groups, the metadata, the binder policies
 * and the docstrings. KELVOX_BIND_MODULE receives Binding under the name trvi. The included
 * trvi_lanes header brings in the multi-series and multi-period drivers.
 */
#include "indicators/trvi/trvi.hpp"
#include "indicators/trvi/trvi_doc.hpp"
#include "indicators/trvi/trvi_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::trvi {

// First wording, the option count tested before the input count, no range
// test in the wrapper, and computation errors of `indicator` raised as
// ValueError "Calculation error: {}".
struct Binding : python::binder::FirstWording {
    using Options = trvi::Options;
    // These names follow the index order of the inputs (high 0, low 1, close 2), just as outs and
    // optional follow the output order trvi, tr, ema.
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"trvi"};
    static constexpr std::string_view optional[] = {"tr", "ema"};
    // The tr group lists both optional names, so tr and ema are shown in one display group.
    static constexpr types::DisplayGroup groups[] = {
        {"trvi", "True Range Volatility Indicator", outs, "", types::DisplayType::Indicator},
        {"tr", "True Range", optional, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"trvi", "True Range Volatility Indicator", ins, opts, outs,
                                               optional, groups, types::IndicatorType::Volatility};

    static constexpr auto order = python::binder::Order::OptionsFirst;
    static constexpr auto indicator_errors = python::binder::IndicatorErrors::CalcValueError;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    // The batch text is the shared labelled-optional docstring, not one written for trvi.
    static constexpr const char* batch_doc = python::docs::labelled_optional_batch;
};

}  // namespace kelvox::indicators::trvi

KELVOX_BIND_MODULE(trvi, kelvox::indicators::trvi::Binding)
