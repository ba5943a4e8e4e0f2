#include "indicators/marketfi/marketfi.hpp"
#include "indicators/marketfi/marketfi_doc.hpp"
#include "python/price_transform_py.hpp"

namespace kelvox::indicators::marketfi {

// The bars are independent: each asset of a multi-asset call runs the
// single-series loop, already as wide as the machine.
struct Binding : python::price_transform::Binding<IndicatorState> {
    static constexpr std::string_view ins[] = {"high", "low", "volume"};
    static constexpr std::string_view outs[] = {"marketfi"};
    static constexpr types::DisplayGroup groups[] = {{"marketfi", "MARKETFI", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"marketfi", "Market Facilitation Index", ins, {}, outs, {}, groups,
                                               types::IndicatorType::Volume};

    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::marketfi

KELVOX_BIND_MODULE(marketfi, kelvox::indicators::marketfi::Binding)
