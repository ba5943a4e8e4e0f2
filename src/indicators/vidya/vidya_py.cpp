/*
 * Registers VIDYA as a Python module. The Binding record names one input and the three options in
 * the order Options::parse reads them. It also names the main output, the four optional outputs
 * and three display groups: the average and the two means as overlays, the two deviations in their
 * own pane. min_data delegates to Options::min_data.
 */
#include "indicators/vidya/vidya.hpp"
#include "indicators/vidya/vidya_doc.hpp"
#include "indicators/vidya/vidya_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::vidya {

// Second wording; the functions carry only their text signatures, except the
// multi-asset call's description.
struct Binding : python::binder::Defaults {
    using Options = vidya::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"short_period", "long_period", "alpha"};
    static constexpr std::string_view outs[] = {"vidya"};
    // These optional outputs keep the same order as outputs 1 .. 4 of allocate and of the Windows
    // fields: short mean, long mean, short deviation, long deviation.
    static constexpr std::string_view opt_outs[] = {"short_sma", "long_sma", "short_stddev", "long_stddev"};
    static constexpr std::string_view g0[] = {"vidya"};
    static constexpr std::string_view g1[] = {"short_sma", "long_sma"};
    static constexpr std::string_view g2[] = {"short_stddev", "long_stddev"};
    static constexpr types::DisplayGroup groups[] = {
        {"vidya", "VIDYA", g0, "", types::DisplayType::Overlay},
        {"short_sma_long_sma", "SMAs", g1, "", types::DisplayType::Overlay},
        {"short_stddev_long_stddev", "Standard Deviation", g2, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"vidya", "Variable Index Dynamic Average", ins, opts, outs, opt_outs,
                                               groups, types::IndicatorType::Trend};

    static constexpr const char* assets_doc = docs::simd_by_assets;

    // Reads the long period only: two options are enough.
    static python::binder::MinData min_data(std::span<const double> o) {
        // Options::min_data indexes only o[1], so alpha plays no part in how much data is
        // required.
        return python::binder::reading_options<2>(o, [](std::span<const double> x) { return Options::min_data(x); });
    }
};

}  // namespace kelvox::indicators::vidya

KELVOX_BIND_MODULE(vidya, kelvox::indicators::vidya::Binding)
