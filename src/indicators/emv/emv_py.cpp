/*
 * Registers EMV with the Python binder. Binding names the three inputs, the emv output and the
 * optional medprice, and KELVOX_BIND_MODULE builds the module from it. The multi-asset call is
 * documented by docs::simd_by_assets.
 */
#include "indicators/emv/emv.hpp"
#include "indicators/emv/emv_doc.hpp"
#include "indicators/emv/emv_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::emv {

// Second wording, no options and no multi-option path.
struct Binding : python::binder::Defaults {
    using Options = emv::Options;
    static constexpr std::string_view ins[] = {"high", "low", "volume"};
    static constexpr std::string_view outs[] = {"emv"};
    static constexpr std::string_view optional[] = {"medprice"};
    // emv is shown as its own indicator and medprice as an overlay on the price.
    static constexpr types::DisplayGroup groups[] = {
        {"emv", "EMV", outs, "", types::DisplayType::Indicator},
        {"medprice", "Median Price", optional, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"emv", "Ease of Movement", ins, {}, outs, optional, groups,
                                               types::IndicatorType::Volume};

    static constexpr bool has_options = false;
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::emv

KELVOX_BIND_MODULE(emv, kelvox::indicators::emv::Binding)
