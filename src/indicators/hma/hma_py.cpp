/*
 * Registers HMA with the Python binder through Binding: one input named real, one option period
 * and one output hma, listed as a Trend indicator, with the long docstring given only to the
 * by-assets entry.
 */
#include "indicators/hma/hma.hpp"
#include "indicators/hma/hma_doc.hpp"
#include "indicators/hma/hma_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::hma {

// Second wording; only simd_by_assets has a docstring beyond its signature.
struct Binding : python::binder::Defaults {
    using Options = hma::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"hma"};
    // The single display group draws the hma output as an overlay on the input.
    static constexpr types::DisplayGroup groups[] = {{"hma", "HMA", outs, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"hma", "Hull Moving Average", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Trend};
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::hma

KELVOX_BIND_MODULE(hma, kelvox::indicators::hma::Binding)
