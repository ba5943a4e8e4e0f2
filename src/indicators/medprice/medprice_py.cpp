/*
 * Binds median price for Python on the shared price-transform binding, adding the input names high
 * and low, the single output, an overlay display group and the Price type; it lists no options and
 * no optional outputs.
 */
#include "indicators/medprice/medprice.hpp"
#include "indicators/medprice/medprice_doc.hpp"
#include "python/price_transform_py.hpp"

namespace kelvox::indicators::medprice {

struct Binding : python::price_transform::Binding<IndicatorState> {
    static constexpr std::string_view ins[] = {"high", "low"};
    static constexpr std::string_view outs[] = {"medprice"};
    static constexpr types::DisplayGroup groups[] = {{"medprice", "MEDPRICE", outs, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"medprice", "Median Price", ins, {}, outs, {}, groups,
                                               types::IndicatorType::Price};

    // The by-assets help text comes from the medprice docs header.
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::medprice

KELVOX_BIND_MODULE(medprice, kelvox::indicators::medprice::Binding)
