/*
 * Describes the aroon Python submodule to the binder, which KELVOX_BIND_MODULE reads at the end.
 * It gives the input, option and output names, one display group that draws both Aroon lines, the
 * indicator record filed as Trend, the argument order, the error kind and the docstrings.
 */
#include "indicators/aroon/aroon.hpp"
#include "indicators/aroon/aroon_doc.hpp"
#include "indicators/aroon/aroon_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::aroon {

struct Binding : python::binder::FirstWording {
    using Options = aroon::Options;
    static constexpr std::string_view ins[] = {"high", "low"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"aroon_down", "aroon_up"};
    static constexpr types::DisplayGroup groups[] = {{"aroon", "AROON", outs, "", types::DisplayType::Indicator}};
    // The empty braces stand where the optional output names go; Aroon has none, unlike the
    // oscillator's record.
    static constexpr types::IndicatorInfo info{"aroon", "Aroon", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Trend};

    static constexpr python::binder::Order order = python::binder::Order::OptionsFirst;
    static constexpr python::binder::IndicatorErrors indicator_errors =
        python::binder::IndicatorErrors::CalcValueError;
    static constexpr const char* get_info = "AROON State - internal state for Aroon Trend Indicator";
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = python::docs::listed_batch;
};

}  // namespace kelvox::indicators::aroon

KELVOX_BIND_MODULE(aroon, kelvox::indicators::aroon::Binding)
