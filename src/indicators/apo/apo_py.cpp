/*
 * Registers the APO Python module. Binding lists the close input, the two period options, the apo
 * output and the optional short_ema and long_ema with their display groups, and KELVOX_BIND_MODULE
 * builds the module from these traits.
 */
#include "indicators/apo/apo.hpp"
#include "indicators/apo/apo_doc.hpp"
#include "indicators/apo/apo_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::apo {

struct Binding : python::binder::Defaults {
    using Options = apo::Options;
    static constexpr std::string_view ins[] = {"close"};
    // These follow the order of the options span: index 0 is the short period and index 1 the long
    // one, as Shape reads them.
    static constexpr std::string_view opts[] = {"short_period", "long_period"};
    static constexpr std::string_view outs[] = {"apo"};
    static constexpr std::string_view opt_outs[] = {"short_ema", "long_ema"};
    static constexpr types::DisplayGroup groups[] = {{"apo", "APO", outs, "", types::DisplayType::Indicator},
                                                     {"short_ema_long_ema", "EMA", opt_outs, "",
                                                      types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"apo", "Absolute Price Oscillator", ins, opts, outs, opt_outs, groups,
                                               types::IndicatorType::Momentum};

    // The class docstring is left empty; only the by-assets function has its own text.
    static constexpr const char* class_doc = "";
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::apo

KELVOX_BIND_MODULE(apo, kelvox::indicators::apo::Binding)
