/*
 * Registers TRIMA with the Python binder as one input "real", one option "period" and one output
 * "trima", classed as a trend indicator. Every setting not given here comes from
 * python::binder::Defaults; the multi-asset text comes from the doc header.
 */
#include "indicators/trima/trima.hpp"
#include "indicators/trima/trima_doc.hpp"
#include "indicators/trima/trima_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::trima {

struct Binding : python::binder::Defaults {
    using Options = trima::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"trima"};
    // A single display group holds the one output, drawn as an overlay.
    static constexpr types::DisplayGroup groups[] = {{"trima", "TRIMA", outs, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"trima", "Triangular Moving Average", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Trend};

    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::trima

KELVOX_BIND_MODULE(trima, kelvox::indicators::trima::Binding)
