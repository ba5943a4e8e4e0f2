/*
 * Describes the forecast oscillator to the Python binder: one input series "real", one option
 * "period", the always-produced "fosc" output and four optional regression outputs. The display
 * groups sort these outputs into charts, and the macro at the end registers the binding under the
 * module name fosc.
 */
#include "indicators/fosc/fosc.hpp"
#include "indicators/fosc/fosc_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::fosc {

struct Binding : python::binder::Defaults {
    using Options = fosc::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"fosc"};
    // Optional outputs, in the order the selection refers to them.
    static constexpr std::string_view opt_outs[] = {"tsf", "linreg", "linregslope", "linregintercept"};
    static constexpr std::string_view g0[] = {"fosc"};
    // The three regression lines share price scale, so they form one overlay group. The slope is
    // on its own scale and gets a separate indicator panel.
    static constexpr std::string_view g1[] = {"tsf", "linreg", "linregintercept"};
    static constexpr std::string_view g2[] = {"linregslope"};
    static constexpr types::DisplayGroup groups[] = {
        {"fosc", "FOSC", g0, "", types::DisplayType::Indicator},
        {"tsf_linreg_linregintercept", "Regression", g1, "", types::DisplayType::Overlay},
        {"linregslope", "LinReg Slope", g2, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"fosc", "Forecast Oscillator", ins, opts, outs, opt_outs, groups,
                                               types::IndicatorType::Trend};

    static constexpr const char* assets_doc = python::docs::standard_assets;
};

}  // namespace kelvox::indicators::fosc

KELVOX_BIND_MODULE(fosc, kelvox::indicators::fosc::Binding)
