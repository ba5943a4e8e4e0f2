/*
 * Registers VWMA with the Python module: close and volume in, one period option, and one vwma
 * output drawn as a price overlay, with no optional outputs. The multi-asset call gets its
 * docstring from vwma_doc.hpp.
 */
#include "indicators/vwma/vwma.hpp"
#include "indicators/vwma/vwma_doc.hpp"
#include "indicators/vwma/vwma_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::vwma {

// Second wording; only simd_by_assets has a docstring beyond its signature.
struct Binding : python::binder::Defaults {
    using Options = vwma::Options;
    static constexpr std::string_view ins[] = {"close", "volume"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"vwma"};
    // The group reuses outs, so it lists exactly the one output.
    static constexpr types::DisplayGroup groups[] = {{"vwma", "VWMA", outs, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"vwma", "Volume Weighted Moving Average", ins, opts, outs, {},
                                               groups, types::IndicatorType::Trend};
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::vwma

KELVOX_BIND_MODULE(vwma, kelvox::indicators::vwma::Binding)
