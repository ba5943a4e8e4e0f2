#include "indicators/avgprice/avgprice.hpp"
#include "python/price_transform_py.hpp"

namespace kelvox::indicators::avgprice {

struct Binding : price_transform::Binding<IndicatorState, 4> {
    static constexpr std::string_view module = "avgprice";
    static constexpr std::string_view state_class = "AvgpriceState";
    static constexpr const char* class_doc = nullptr;
    static constexpr const char* assets_doc = "Calculate AVGPRICE (Average Price) for multiple assets using SIMD operations\n\nThis function processes multiple assets simultaneously using SIMD (Single Instruction, Multiple Data)\noperations. The Average Price is the mean of the high, low, open, and close prices. It represents\nthe average level at which an asset traded during each bar.\n\nParameters:\n    inputs: per asset, the [open, high, low, close] arrays\n    options: an empty vector (AVGPRICE needs no options)\n    optional_outputs: none available\n\nReturns:\n    A tuple of (outputs, states): one average price line per asset, and AvgpriceState objects\n    for continuing calculations\n\nInput Structure:\n    inputs = [[open_1, high_1, low_1, close_1], [open_2, high_2, low_2, close_2], ...]\n\nExample:\n    >>> import numpy as np\n    >>> import kelvox as ke\n    >>> inputs = [[np.random.rand(10) for _ in range(4)] for _ in range(4)]\n    >>> options = []\n    >>> outputs, states = ke.indicators.avgprice.simd_by_assets(inputs, options, None)\n\nNote: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).\nFor other numbers of assets, use the regular indicator function for each asset individually.";

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view inputs[] = {"open", "high", "low", "close"};
        static constexpr std::string_view outputs[] = {"avgprice"};
        static constexpr types::DisplayGroup groups[] = {{"avgprice", "AVGPRICE", outputs, "", types::DisplayType::Overlay}};
        static constexpr types::IndicatorInfo record{"avgprice", "Average Price", inputs, {}, outputs, {}, groups,
                                                     types::IndicatorType::Price};
        return record;
    }
};

}  // namespace kelvox::indicators::avgprice

KELVOX_BIND_MODULE(avgprice, kelvox::indicators::avgprice::Binding)
