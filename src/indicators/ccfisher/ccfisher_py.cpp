/*
 * Describes the cyber-cycle Fisher transform to the Python binder: one input series, one alpha
 * option, fisher and signal as main outputs, and trendmode, cycle and peak as optional ones. Each
 * of these is plotted in a display group of its own. The minimum data length is the trend mode's.
 */
#include "indicators/ccfisher/ccfisher.hpp"
#include "indicators/ccfisher/ccfisher_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::ccfisher {

struct Binding : python::binder::Defaults {
    using Options = ccfisher::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"alpha"};
    static constexpr std::string_view outs[] = {"fisher", "signal"};
    static constexpr std::string_view optional[] = {"trendmode", "cycle", "peak"};
    static constexpr std::string_view trend_outs[] = {"trendmode"};
    static constexpr std::string_view cycle_outs[] = {"cycle"};
    static constexpr std::string_view peak_outs[] = {"peak"};
    // Four groups, so the main pair and each optional series can be drawn separately; each group
    // names its series through the arrays above.
    static constexpr types::DisplayGroup groups[] = {
        {"ccfisher", "Ehlers CyberCycle Fisher", outs, "", types::DisplayType::Indicator},
        {"ccfisher_trendmode", "CCFisher TrendMode", trend_outs, "", types::DisplayType::Indicator},
        {"ccfisher_cycle", "CCFisher CyberCycle", cycle_outs, "", types::DisplayType::Indicator},
        {"ccfisher_peak", "CCFisher Peak", peak_outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"ccfisher", "Cyber Cycle Fisher", ins, opts, outs, optional, groups,
                                               types::IndicatorType::Momentum};

    // Reads no option, so any list is answered (no count test).
    static python::binder::MinData min_data(std::span<const double> o) {
        // The length comes from the options' min_data and is passed through min_len.
        return python::binder::min_len(Options::min_data(o));
    }
};

}  // namespace kelvox::indicators::ccfisher

// Registers the module ccfisher with this binding.
KELVOX_BIND_MODULE(ccfisher, kelvox::indicators::ccfisher::Binding)
