/*
 * Registers KAMA as a Python module with one input real and one option period. kama is always
 * produced and ef is the optional output. They are shown as an overlay on the price and as a
 * separate efficiency-ratio panel. assets_doc attaches the multi-asset docstring; ef is the only
 * optional flag, the one wants_ef reads.
 */
#include "indicators/kama/kama.hpp"
#include "indicators/kama/kama_doc.hpp"
#include "indicators/kama/kama_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::kama {

// Second wording; the functions carry only their text signatures, except the
// multi-asset call's description.
struct Binding : python::binder::Defaults {
    using Options = kama::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"kama"};
    static constexpr std::string_view opt_outs[] = {"ef"};
    static constexpr std::string_view g0[] = {"kama"};
    static constexpr std::string_view g1[] = {"ef"};
    static constexpr types::DisplayGroup groups[] = {{"kama", "KAMA", g0, "", types::DisplayType::Overlay},
                                                     {"ef", "Efficiency Ratio", g1, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"kama", "Kaufman's Adaptive Moving Average", ins, opts, outs, opt_outs,
                                               groups, types::IndicatorType::Trend};

    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::kama

KELVOX_BIND_MODULE(kama, kelvox::indicators::kama::Binding)
