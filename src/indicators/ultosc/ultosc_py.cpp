/*
 * Registers the Ultimate Oscillator with the Python binder. Binding names the three inputs, three
 * options and three outputs, puts the outputs into two display groups, and supplies the
 * multi-asset docstring. KELVOX_BIND_MODULE builds the module from these facts.
 */
#include "indicators/ultosc/ultosc.hpp"
#include "indicators/ultosc/ultosc_doc.hpp"
#include "indicators/ultosc/ultosc_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::ultosc {

// Second wording. tr and bp are listed among the outputs, none as optional,
// yet optional_outputs selects them (index 0 tr, index 1 bp).
struct Binding : python::binder::Defaults {
    using Options = ultosc::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"short_period", "medium_period", "long_period"};
    static constexpr std::string_view outs[] = {"ultosc", "tr", "bp"};
    static constexpr std::string_view main_group[] = {"ultosc"};
    static constexpr std::string_view pressure_group[] = {"tr", "bp"};
    // Each group's member list is one of the name arrays above: the oscillator alone, then tr and
    // bp together.
    static constexpr types::DisplayGroup groups[] = {
        {"ultosc", "ULTOSC", main_group, "", types::DisplayType::Indicator},
        {"tr_bp", "Buying Pressure", pressure_group, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"ultosc", "Ultimate Oscillator", ins,    opts,
                                               outs,     {},                    groups, types::IndicatorType::Momentum};

    // The same text the docs header defines for simd_by_assets.
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::ultosc

KELVOX_BIND_MODULE(ultosc, kelvox::indicators::ultosc::Binding)
