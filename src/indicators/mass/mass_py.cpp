/*
 * Registers the mass index with the Python binder: high and low inputs, one period option, and one
 * output drawn as an indicator in its own panel. The multi-asset call gets the shared standard
 * docstring.
 */
#include "indicators/mass/mass.hpp"
#include "indicators/mass/mass_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::mass {

// Second wording; only simd_by_assets carries a docstring beyond its signature.
struct Binding : python::binder::Defaults {
    using Options = mass::Options;
    static constexpr std::string_view ins[] = {"high", "low"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"mass"};
    static constexpr types::DisplayGroup groups[] = {{"mass", "MASS", outs, "", types::DisplayType::Indicator}};
    // The empty fifth entry means there are no optional outputs, and batch_indicator leaves its
    // selection argument unnamed.
    static constexpr types::IndicatorInfo info{"mass", "Mass Index", ins,    opts,
                                               outs,   {},           groups, types::IndicatorType::Trend};

    static constexpr const char* assets_doc = python::docs::standard_assets;
};

}  // namespace kelvox::indicators::mass

KELVOX_BIND_MODULE(mass, kelvox::indicators::mass::Binding)
