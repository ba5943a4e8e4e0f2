#include "indicators/chaikinmf/chaikinmf.hpp"
#include "indicators/chaikinmf/chaikinmf_doc.hpp"
#include "indicators/chaikinmf/chaikinmf_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::chaikinmf {

// First wording with the mixed-case label, the option count tested before
// the input count, no range test in the wrapper, and computation errors of
// `indicator` raised as ValueError "Calculation error: {}".
struct Binding : python::binder::FirstWording {
    using Options = chaikinmf::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close", "volume"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"cmf"};
    static constexpr types::DisplayGroup groups[] = {
        {"cmf", "Chaikin Money Flow", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"chaikinmf", "Chaikin Money Flow", ins,    opts,
                                               outs,        {},                   groups, types::IndicatorType::Volume};

    static constexpr std::string_view label = "ChaikinMF";
    static constexpr auto order = python::binder::Order::OptionsFirst;
    static constexpr auto indicator_errors = python::binder::IndicatorErrors::CalcValueError;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;
};

}  // namespace kelvox::indicators::chaikinmf

KELVOX_BIND_MODULE(chaikinmf, kelvox::indicators::chaikinmf::Binding)
