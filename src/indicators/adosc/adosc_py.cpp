/*
 * Registers adosc with the Python binder. Binding names the four inputs, the two options, the main
 * output and the three optional outputs, and gives two display groups, the indicator record and
 * the two lane docstrings; KELVOX_BIND_MODULE builds the submodule from it. Options is
 * adosc::Options, so the binder's option test and min_data are the computation's own.
 */
#include "indicators/adosc/adosc.hpp"
#include "indicators/adosc/adosc_doc.hpp"
#include "indicators/adosc/adosc_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::adosc {

// Second wording; the option test is the computation's (InvalidOptions).
// min_data reads the long period alone (fewer than two options: the count
// it needs).
struct Binding : python::binder::Defaults {
    using Options = adosc::Options;
    // Order must match common::Inputs<4> as indicator reads it: high, low, close, volume.
    static constexpr std::string_view ins[] = {"high", "low", "close", "volume"};
    // Position is meaning: o[0] is the short period and o[1] the long one, as Options::valid and
    // parse index them.
    static constexpr std::string_view opts[] = {"short_period", "long_period"};
    static constexpr std::string_view outs[] = {"adosc"};
    // These name outputs 1, 2 and 3 of indicator's [adosc, short_ema, long_ema, ad], in that
    // order.
    static constexpr std::string_view optional[] = {"short_ema", "long_ema", "ad"};
    static constexpr std::string_view group_outs[] = {"short_ema", "long_ema", "ad"};
    // Two display groups: the oscillator alone, and its two averages with the AD line together.
    static constexpr types::DisplayGroup groups[] = {
        {"adosc", "ADOSC", outs, "", types::DisplayType::Indicator},
        {"Accumulation/Distribution", "AD EMAs", group_outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"adosc",  "Accumulation/Distribution Oscillator (Chaikin Oscillator)",
                                               ins,      opts,
                                               outs,     optional,
                                               groups,   types::IndicatorType::Volume};

    // The lane entry points' docstrings, whose text signature the binder puts in front.
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* options_doc = docs::simd_by_options;
};

}  // namespace kelvox::indicators::adosc

KELVOX_BIND_MODULE(adosc, kelvox::indicators::adosc::Binding)
