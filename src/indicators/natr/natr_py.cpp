/*
 * Describes NATR to the Python binder: high, low and close in, one period option, natr always out,
 * and atr and tr as optional outputs, shown in two display groups, natr alone and atr with tr.
 */
#include "indicators/natr/natr.hpp"
#include "indicators/natr/natr_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::natr {

// Second wording; the functions carry only their text signatures, and
// simd_by_assets takes optional_outputs without a default.
struct Binding : python::binder::Defaults {
    using Options = natr::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"natr"};
    // This order is the selection's order: entry 0 asks for atr and entry 1 for tr, as
    // batch_indicator and cycle_natr read them.
    static constexpr std::string_view opt_outs[] = {"atr", "tr"};
    static constexpr std::string_view group0[] = {"natr"};
    static constexpr std::string_view group1[] = {"atr", "tr"};
    static constexpr types::DisplayGroup groups[] = {{"natr", "NATR", group0, "", types::DisplayType::Indicator},
                                                     {"atr_tr", "True Range", group1, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"natr", "Normalized Average True Range", ins, opts, outs, opt_outs,
                                               groups, types::IndicatorType::Volatility};

    static constexpr bool assets_outputs_required = true;
};

}  // namespace kelvox::indicators::natr

KELVOX_BIND_MODULE(natr, kelvox::indicators::natr::Binding)
