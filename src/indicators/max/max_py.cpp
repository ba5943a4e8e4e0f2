/*
 * Registers MAX with the Python binder: one real input, a period option, and a single output
 * overlaid on the price chart. The multi-asset call gets the shared standard docstring.
 */
#include "indicators/max/max.hpp"
#include "indicators/max/max_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::max {

struct Binding : python::binder::Defaults {
    using Options = max::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"max"};
    static constexpr types::DisplayGroup groups[] = {{"max", "MAX", outs, "", types::DisplayType::Overlay}};
    // The empty fifth entry means MAX exposes no optional outputs, and its info is listed as a
    // price indicator.
    static constexpr types::IndicatorInfo info{"max", "maximum", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Price};

    static constexpr const char* assets_doc = python::docs::standard_assets;
};

}  // namespace kelvox::indicators::max

KELVOX_BIND_MODULE(max, kelvox::indicators::max::Binding)
