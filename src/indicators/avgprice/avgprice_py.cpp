/*
 * Python binding of AVGPRICE. It inherits the price-transform binding for its state and adds the
 * four input names, the one output, an overlay display group and the multi-asset docstring. The
 * macro then registers the module.
 */
#include "indicators/avgprice/avgprice.hpp"
#include "indicators/avgprice/avgprice_doc.hpp"
#include "python/price_transform_py.hpp"

namespace kelvox::indicators::avgprice {

struct Binding : python::price_transform::Binding<IndicatorState> {
    static constexpr std::string_view ins[] = {"open", "high", "low", "close"};
    static constexpr std::string_view outs[] = {"avgprice"};
    // The group reuses outs, so the single avgprice line is drawn as an overlay on the price
    // chart.
    static constexpr types::DisplayGroup groups[] = {{"avgprice", "AVGPRICE", outs, "", types::DisplayType::Overlay}};
    // Both the option list and the optional-output list are empty.
    static constexpr types::IndicatorInfo info{"avgprice", "Average Price", ins, {}, outs, {}, groups,
                                               types::IndicatorType::Price};

    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::avgprice

KELVOX_BIND_MODULE(avgprice, kelvox::indicators::avgprice::Binding)
