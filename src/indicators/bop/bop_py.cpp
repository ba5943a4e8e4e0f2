/*
 * Registers BOP as a price-transform binding over open, high, low and close, with a single bop
 * output, no options and a momentum display group. Everything else it needs comes from
 * python::price_transform::Binding.
 */
#include "indicators/bop/bop.hpp"
#include "indicators/bop/bop_doc.hpp"
#include "python/price_transform_py.hpp"

namespace kelvox::indicators::bop {

struct Binding : python::price_transform::Binding<IndicatorState> {
    static constexpr std::string_view ins[] = {"open", "high", "low", "close"};
    static constexpr std::string_view outs[] = {"bop"};
    static constexpr types::DisplayGroup groups[] = {{"bop", "BOP", outs, "", types::DisplayType::Indicator}};
    // The empty braces in the options position mean BOP takes no options.
    static constexpr types::IndicatorInfo info{"bop", "Balance of Power", ins, {}, outs, {}, groups,
                                               types::IndicatorType::Momentum};

    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::bop

KELVOX_BIND_MODULE(bop, kelvox::indicators::bop::Binding)
