/*
 * Registers WAD with the Python binder. Binding supplies the three input names, the one output
 * name, the metadata record and the multi-asset docstring, and KELVOX_BIND_MODULE builds the wad
 * submodule from it.
 */
#include "indicators/wad/wad.hpp"
#include "indicators/wad/wad_doc.hpp"
#include "indicators/wad/wad_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::wad {

// Second wording, no options and no multi-option path.
struct Binding : python::binder::Defaults {
    using Options = wad::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view outs[] = {"wad"};
    static constexpr types::DisplayGroup groups[] = {{"wad", "WAD", outs, "", types::DisplayType::Indicator}};
    // The empty braces stand in the option slots, since WAD reads no options.
    static constexpr types::IndicatorInfo info{"wad", "WAD Indicator", ins, {}, outs, {}, groups,
                                               types::IndicatorType::Trend};

    static constexpr bool has_options = false;
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::wad

KELVOX_BIND_MODULE(wad, kelvox::indicators::wad::Binding)
