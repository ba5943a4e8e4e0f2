/*
 * Exposes typical price to Python by extending the generic price-transform binding with its three
 * input names, its single output, an overlay display group and its metadata.
 */
#include "indicators/typprice/typprice.hpp"
#include "indicators/typprice/typprice_doc.hpp"
#include "python/price_transform_py.hpp"

namespace kelvox::indicators::typprice {

struct Binding : python::price_transform::Binding<IndicatorState> {
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view outs[] = {"typprice"};
    static constexpr types::DisplayGroup groups[] = {{"typprice", "TYPPRICE", outs, "", types::DisplayType::Overlay}};
    // The two empty lists stand for no options and no optional outputs.
    static constexpr types::IndicatorInfo info{"typprice", "Typical Price", ins, {}, outs, {}, groups,
                                               types::IndicatorType::Price};

    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::typprice

KELVOX_BIND_MODULE(typprice, kelvox::indicators::typprice::Binding)
