/*
 * Registers RSI with the Python binder: one real input, a single period option and one rsi output
 * shown in one indicator display group, typed as momentum. The texts from rsi_doc.hpp are attached
 * to the indicator, multi-asset and continuation entry points.
 */
#include "indicators/rsi/rsi.hpp"
#include "indicators/rsi/rsi_doc.hpp"
#include "indicators/rsi/rsi_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::rsi {

struct Binding : python::binder::FirstWording {
    using Options = rsi::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"rsi"};
    static constexpr types::DisplayGroup groups[] = {{"rsi", "RSI", outs, "", types::DisplayType::Indicator}};
    // The empty braces leave the list of optional outputs empty, which matches the docstrings
    // saying RSI has none.
    static constexpr types::IndicatorInfo info{"rsi", "Relative Strength Index", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Momentum};

    static constexpr bool repr = true;
    static constexpr bool native_signature = true;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr auto short_texts = python::docs::brief_short_texts;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;
};

}  // namespace kelvox::indicators::rsi

KELVOX_BIND_MODULE(rsi, kelvox::indicators::rsi::Binding)
