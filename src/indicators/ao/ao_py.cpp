/*
 * Registers the AO Python module. Binding names the two inputs, the single required output, the
 * three optional outputs and their display groups, and KELVOX_BIND_MODULE at the end builds the
 * module from these traits.
 */
#include "indicators/ao/ao.hpp"
#include "indicators/ao/ao_doc.hpp"
#include "indicators/ao/ao_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::ao {

// Second wording, no options and no multi-option path; only simd_by_assets
// has a docstring beyond its signature.
struct Binding : python::binder::Defaults {
    using Options = ao::Options;
    static constexpr std::string_view ins[] = {"high", "low"};
    static constexpr std::string_view outs[] = {"ao"};
    // This order must match the outputs that follow ao in ao.hpp (indices 1, 2 and 3), because the
    // selection booleans are read in this order.
    static constexpr std::string_view optional[] = {"short_sma", "long_sma", "medprice"};
    static constexpr std::string_view ao_group[] = {"ao"};
    static constexpr types::DisplayGroup groups[] = {
        {"ao", "AO", ao_group, "", types::DisplayType::Indicator},
        {"short_sma_long_sma_medprice", "Median Price", optional, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"ao", "Awesome Oscillator", ins, {}, outs, optional, groups,
                                               types::IndicatorType::Momentum};

    // Options has count 0 and reads nothing, so info passes an empty option list.
    static constexpr bool has_options = false;
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::ao

KELVOX_BIND_MODULE(ao, kelvox::indicators::ao::Binding)
