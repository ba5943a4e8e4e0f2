/*
 * Binds DM to Python through the shared binder. Binding names the inputs high and low, the period
 * option and the outputs plus_dm and minus_dm, puts both outputs in one indicator display group,
 * and supplies the docstrings that the module macro at the end reads.
 */
#include "indicators/dm/dm.hpp"
#include "indicators/dm/dm_doc.hpp"
#include "indicators/dm/dm_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::dm {

// Second wording; an empty class docstring, and only simd_by_assets carries
// text besides its signature.
struct Binding : python::binder::Defaults {
    using Options = dm::Options;
    static constexpr std::string_view ins[] = {"high", "low"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"plus_dm", "minus_dm"};
    static constexpr types::DisplayGroup groups[] = {{"dm", "DM", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"dm", "Directional Movement", ins,    opts,
                                               outs, {},                     groups, types::IndicatorType::Trend};

    static constexpr const char* class_doc = "";
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::dm

// Registers the module as dm, with Binding supplying its names, info and texts.
KELVOX_BIND_MODULE(dm, kelvox::indicators::dm::Binding)
