/*
 * Registers MAMA with the Python binder: the name of its input, its two options, its two main and
 * two optional outputs, how those outputs are grouped for display, and the shortest series
 * allowed. The lane header is included beside the indicator, which brings its lane entry points
 * into this translation unit.
 */
#include "indicators/mama/mama.hpp"
#include "indicators/mama/mama_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::mama {

struct Binding : python::binder::Defaults {
    using Options = mama::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"fast_limit", "slow_limit"};
    static constexpr std::string_view outs[] = {"mama", "fama"};
    // The optional outputs follow mama and fama in the order dc_period, alpha, which are positions
    // 2 and 3 of the step's [mama, fama, dc_period, alpha].
    static constexpr std::string_view optional[] = {"dc_period", "alpha"};
    static constexpr std::string_view dc_outs[] = {"dc_period"};
    static constexpr std::string_view alpha_outs[] = {"alpha"};
    static constexpr types::DisplayGroup groups[] = {
        {"mama", "MAMA / FAMA", outs, "", types::DisplayType::Overlay},
        {"mama_dc_period", "MAMA Dominant Cycle Period", dc_outs, "", types::DisplayType::Indicator},
        {"mama_alpha", "MAMA Alpha", alpha_outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"mama", "MESA Adaptive Moving Average", ins, opts, outs, optional,
                                               groups, types::IndicatorType::Trend};
    static constexpr const char* class_doc = "";

    // Reads no option, so any list is answered (no count test).
    static python::binder::MinData min_data(std::span<const double> o) {
        // Options::min_data gives the homodyne warm-up plus one whatever the limits, and min_len
        // converts that into the binder's form.
        return python::binder::min_len(Options::min_data(o));
    }
};

}  // namespace kelvox::indicators::mama

KELVOX_BIND_MODULE(mama, kelvox::indicators::mama::Binding)
