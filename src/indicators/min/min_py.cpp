/*
 * Registers MIN with Python: input real, option period, output min drawn as an overlay among price
 * indicators, with the N-series and N-period entry points from min_lanes.hpp.
 */
#include "indicators/min/min.hpp"
#include "indicators/min/min_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::min {

struct Binding : python::binder::Defaults {
    using Options = min::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"min"};
    static constexpr types::DisplayGroup groups[] = {{"min", "MIN", outs, "", types::DisplayType::Overlay}};
    // The empty braces are the optional outputs: there are none to select.
    static constexpr types::IndicatorInfo info{"min", "minimum", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Price};

    static constexpr const char* assets_doc = python::docs::standard_assets;
};

}  // namespace kelvox::indicators::min

KELVOX_BIND_MODULE(min, kelvox::indicators::min::Binding)
