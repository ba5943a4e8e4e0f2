/*
 * Registers the ATR module with the Python binder. Binding names the high, low and close inputs,
 * the period option, the atr output and the optional tr output. It also sets one display group
 * joining atr and tr, and supplies the docstrings. The macro at the end builds the module from
 * Binding.
 */
#include "indicators/atr/atr.hpp"
#include "indicators/atr/atr_doc.hpp"
#include "indicators/atr/atr_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::atr {

struct Binding : python::binder::FirstWording {
    using Options = atr::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"atr"};
    // tr is listed apart from outs, as an output the caller selects through the optional outputs.
    static constexpr std::string_view opt_outs[] = {"tr"};
    static constexpr std::string_view group[] = {"atr", "tr"};
    // One indicator-type group, so atr and tr are shown together under the True Range title.
    static constexpr types::DisplayGroup groups[] = {{"atr_tr", "True Range", group, "", types::DisplayType::Indicator}};
    // info refers to the arrays above, so they must be declared before it for this constexpr
    // initializer to compile.
    static constexpr types::IndicatorInfo info{"atr", "Average True Range", ins, opts, outs, opt_outs, groups,
                                               types::IndicatorType::Volatility};

    static constexpr bool repr = true;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr auto short_texts = python::docs::brief_short_texts;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;
};

}  // namespace kelvox::indicators::atr

// The module name atr and the Binding given here are what the binder builds the Python submodule
// from.
KELVOX_BIND_MODULE(atr, kelvox::indicators::atr::Binding)
