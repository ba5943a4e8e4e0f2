#include "indicators/roc/roc.hpp"
#include "indicators/roc/roc_doc.hpp"
#include "indicators/roc/roc_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::roc {

// First wording, with the option count tested before the input count, no
// range test in the wrapper, and computation errors of `indicator` raised as
// ValueError "Calculation error: {}".
struct Binding : python::binder::FirstWording {
    using Options = roc::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"roc"};
    static constexpr std::string_view opt_outs[] = {"mom"};
    static constexpr types::DisplayGroup groups[] = {{"roc", "ROC", outs, "", types::DisplayType::Indicator},
                                                     {"mom", "Momentum", opt_outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"roc", "Rate of Change", ins,    opts,
                                               outs,  opt_outs,         groups, types::IndicatorType::Momentum};

    static constexpr auto order = python::binder::Order::OptionsFirst;
    static constexpr auto indicator_errors = python::binder::IndicatorErrors::CalcValueError;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;
};

}  // namespace kelvox::indicators::roc

KELVOX_BIND_MODULE(roc, kelvox::indicators::roc::Binding)
