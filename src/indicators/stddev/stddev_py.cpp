/*
 * Tables through which the Python binder exposes STDDEV: one input series, one period option, the
 * stddev output and an optional sma output. The stddev output is drawn as its own indicator group
 * and sma as an overlay, and the indicator is filed as a volatility indicator. KELVOX_BIND_MODULE
 * builds the stddev module from Binding, which inherits everything not listed here from
 * python::binder::Defaults.
 */
#include "indicators/stddev/stddev.hpp"
#include "indicators/stddev/stddev_doc.hpp"
#include "indicators/stddev/stddev_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::stddev {

struct Binding : python::binder::Defaults {
    using Options = stddev::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"stddev"};
    static constexpr std::string_view opt_outs[] = {"sma"};
    static constexpr std::string_view g0[] = {"stddev"};
    static constexpr std::string_view g1[] = {"sma"};
    static constexpr types::DisplayGroup groups[] = {{"stddev", "STDDEV", g0, "", types::DisplayType::Indicator},
                                                     {"sma", "SMA", g1, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"stddev", "Standard Deviation", ins, opts, outs, opt_outs, groups,
                                               types::IndicatorType::Volatility};

    static constexpr bool min_data_counts = true;
    static constexpr const char* class_doc = "";
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::stddev

KELVOX_BIND_MODULE(stddev, kelvox::indicators::stddev::Binding)
