/*
 * Registers the instantaneous trendline as a Python module with one input named real and no
 * options. The trendline is always produced, and trigger, dc_period and alpha are optional
 * outputs. For display, trendline and trigger are drawn over the price, while the dominant-cycle
 * period and alpha each get their own indicator panel.
 */
#include "indicators/instantaneoustrendline/instantaneoustrendline.hpp"
#include "indicators/instantaneoustrendline/instantaneoustrendline_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::instantaneoustrendline {

struct Binding : python::binder::Defaults {
    using Options = instantaneoustrendline::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view outs[] = {"trendline"};
    // Named in the order the outputs follow the trendline: trigger, then dc_period, then alpha.
    static constexpr std::string_view optional[] = {"trigger", "dc_period", "alpha"};
    static constexpr std::string_view trend_outs[] = {"trendline", "trigger"};
    static constexpr std::string_view dc_outs[] = {"dc_period"};
    static constexpr std::string_view alpha_outs[] = {"alpha"};
    static constexpr types::DisplayGroup groups[] = {
        {"instantaneoustrendline", "Ehlers Instantaneous Trendline", trend_outs, "", types::DisplayType::Overlay},
        {"instantaneoustrendline_dc_period", "IT Dominant Cycle Period", dc_outs, "", types::DisplayType::Indicator},
        {"instantaneoustrendline_alpha", "IT Adaptive Alpha", alpha_outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"instantaneoustrendline", "Ehlers Instantaneous Trendline", ins, {}, outs,
                                               optional, groups, types::IndicatorType::Cycle};
    static constexpr const char* class_doc = "";
    static constexpr bool has_options = false;
};

}  // namespace kelvox::indicators::instantaneoustrendline

KELVOX_BIND_MODULE(instantaneoustrendline, kelvox::indicators::instantaneoustrendline::Binding)
