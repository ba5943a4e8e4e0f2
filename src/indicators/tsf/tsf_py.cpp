/*
 * Exposes TSF to Python through Binding. It names the real input and the period option, makes tsf
 * the main output and the three LINREG series optional ones, and groups them for display. For
 * everything else it keeps the binder's Defaults, apart from its own multi-asset docstring.
 */
#include "indicators/tsf/tsf.hpp"
#include "indicators/tsf/tsf_doc.hpp"
#include "indicators/tsf/tsf_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::tsf {

struct Binding : python::binder::Defaults {
    using Options = tsf::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"tsf"};
    // This order matches the optional tail of the outputs [tsf, linreg, linregslope,
    // linregintercept].
    static constexpr std::string_view opt_outs[] = {"linreg", "linregslope", "linregintercept"};
    // The forecast, the line value and the intercept share one overlay group, while the slope is
    // shown on its own as an indicator.
    static constexpr std::string_view g0[] = {"tsf", "linreg", "linregintercept"};
    static constexpr std::string_view g1[] = {"linregslope"};
    static constexpr types::DisplayGroup groups[] = {
        {"tsf_linreg_linregintercept", "Regression", g0, "", types::DisplayType::Overlay},
        {"linregslope", "LinReg Slope", g1, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"tsf", "Time Series Forecast", ins, opts, outs, opt_outs, groups,
                                               types::IndicatorType::Trend};

    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::tsf

KELVOX_BIND_MODULE(tsf, kelvox::indicators::tsf::Binding)
