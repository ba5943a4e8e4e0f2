#include "indicators/willr/willr.hpp"
#include "indicators/willr/willr_doc.hpp"
#include "indicators/willr/willr_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::willr {

// First wording with the label "WILLR": the option count is tested before
// the input count and has its own message, no range test in the wrapper, and
// computation errors of `indicator` are ValueError "Calculation error: {}".
struct Binding : python::binder::FirstWording {
    using Options = willr::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"willr"};
    static constexpr std::string_view opt_outs[] = {"min", "max"};
    static constexpr types::DisplayGroup groups[] = {{"willr", "WILLR", outs, "", types::DisplayType::Indicator},
                                                     {"min_max", "Min & Max", opt_outs, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"willr", "Williams %R", ins,    opts,
                                               outs,    opt_outs,      groups, types::IndicatorType::Momentum};

    static constexpr auto order = python::binder::Order::OptionsFirst;
    static constexpr auto indicator_errors = python::binder::IndicatorErrors::CalcValueError;
    static constexpr std::string_view indicator_count_message = "WILLR requires exactly 1 option: period";
    static constexpr std::string_view min_data_count_message = "WILLR requires exactly 1 option: period";
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;
};

}  // namespace kelvox::indicators::willr

KELVOX_BIND_MODULE(willr, kelvox::indicators::willr::Binding)
