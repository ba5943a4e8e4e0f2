/*
 * Registers the adaptive sine wave with the Python binder. It declares one input series, sine and
 * lead_sine as the outputs always returned, and dc_period as an optional output. Each output set
 * has its own indicator display group, and there are no options.
 */
#include "indicators/adaptivemsw/adaptivemsw.hpp"
#include "indicators/adaptivemsw/adaptivemsw_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::adaptivemsw {

struct Binding : python::binder::Defaults {
    using Options = adaptivemsw::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view outs[] = {"sine", "lead_sine"};
    static constexpr std::string_view optional[] = {"dc_period"};
    static constexpr std::string_view dc_outs[] = {"dc_period"};
    static constexpr types::DisplayGroup groups[] = {
        {"adaptivemsw", "Adaptive MESA Sine Wave", outs, "", types::DisplayType::Indicator},
        {"adaptivemsw_dc_period", "Adaptive MSW Dominant Cycle Period", dc_outs, "", types::DisplayType::Indicator}};
    // The empty braces leave the option names empty, consistent with has_options being false.
    static constexpr types::IndicatorInfo info{"adaptivemsw", "Adaptive MESA Sine Wave", ins, {}, outs, optional,
                                               groups, types::IndicatorType::Cycle};
    static constexpr bool has_options = false;
};

}  // namespace kelvox::indicators::adaptivemsw

KELVOX_BIND_MODULE(adaptivemsw, kelvox::indicators::adaptivemsw::Binding)
