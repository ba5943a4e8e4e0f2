/*
 * Registers the linreg Python module. The Binding describes one input, one period option, the
 * fitted line as the main output, and slope and intercept as optional outputs. Including the lane
 * header also expands the lane entry points for LinregDriver in this unit.
 */
#include "indicators/linreg/linreg.hpp"
#include "indicators/linreg/linreg_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::linreg {

struct Binding : python::binder::Defaults {
    using Options = linreg::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"linreg"};
    // Keep this order: the lane driver writes output 1 as the slope and output 2 as the intercept
    // for LINREG.
    static constexpr std::string_view opt_outs[] = {"linregslope", "linregintercept"};
    // g0 draws the line and the intercept together as an overlay, and g1 puts the slope alone in
    // an indicator pane.
    static constexpr std::string_view g0[] = {"linreg", "linregintercept"};
    static constexpr std::string_view g1[] = {"linregslope"};
    static constexpr types::DisplayGroup groups[] = {
        {"linreg_linregintercept", "Regression", g0, "", types::DisplayType::Overlay},
        {"linregslope", "Linear Regression Slope", g1, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"linreg", "Linear Regression", ins, opts, outs, opt_outs, groups,
                                               types::IndicatorType::Trend};

    static constexpr const char* assets_doc = python::docs::standard_assets;
};

}  // namespace kelvox::indicators::linreg

KELVOX_BIND_MODULE(linreg, kelvox::indicators::linreg::Binding)
