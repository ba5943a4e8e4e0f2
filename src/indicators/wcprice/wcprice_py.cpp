/*
 * Registers WCPRICE with the Python binder. Binding derives from the shared price-transform
 * Binding for this IndicatorState and adds the input and output names, metadata marking it as a
 * price overlay, and the docstrings; KELVOX_BIND_MODULE then builds the submodule.
 */
#include "indicators/wcprice/wcprice.hpp"
#include "indicators/wcprice/wcprice_doc.hpp"
#include "python/price_transform_py.hpp"

namespace kelvox::indicators::wcprice {

struct Binding : python::price_transform::Binding<IndicatorState> {
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view outs[] = {"wcprice"};
    static constexpr types::DisplayGroup groups[] = {{"wcprice", "WCPRICE", outs, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"wcprice", "Weighted Close Price", ins, {}, outs, {}, groups,
                                               types::IndicatorType::Price};

    static constexpr const char* class_doc = "";
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::wcprice

KELVOX_BIND_MODULE(wcprice, kelvox::indicators::wcprice::Binding)
