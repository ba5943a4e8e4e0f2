/*
 * Describes the trend mode to the Python binder. It takes one input, real, and one option, alpha.
 * Its main output is trendmode, with cycle and peak available as optional outputs, and each output
 * has its own display group. The indicator is classed as a trend indicator.
 */
#include "indicators/trendmode/trendmode.hpp"
#include "indicators/trendmode/trendmode_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::trendmode {

struct Binding : python::binder::Defaults {
    using Options = trendmode::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"alpha"};
    static constexpr std::string_view outs[] = {"trendmode"};
    // These two names, after trendmode, follow the order of the three output areas the bar writes:
    // trendmode, cycle, peak.
    static constexpr std::string_view optional[] = {"cycle", "peak"};
    static constexpr std::string_view cycle_outs[] = {"cycle"};
    static constexpr std::string_view peak_outs[] = {"peak"};
    static constexpr types::DisplayGroup groups[] = {
        {"trendmode", "Ehlers TrendMode", outs, "", types::DisplayType::Indicator},
        {"trendmode_cycle", "TrendMode CyberCycle", cycle_outs, "", types::DisplayType::Indicator},
        {"trendmode_peak", "TrendMode Peak", peak_outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"trendmode", "Ehlers TrendMode", ins, opts, outs, optional, groups,
                                               types::IndicatorType::Trend};

    // Reads no option, so any list is answered (no count test).
    static python::binder::MinData min_data(std::span<const double> o) {
        // The answer is always 56, the 55 warm-up bars plus one, so the lists [0.5], [0.0] and []
        // all get the same minimum.
        return python::binder::min_len(Options::min_data(o));
    }
};

}  // namespace kelvox::indicators::trendmode

KELVOX_BIND_MODULE(trendmode, kelvox::indicators::trendmode::Binding)
