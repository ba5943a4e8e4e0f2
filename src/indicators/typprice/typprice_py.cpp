#include "indicators/typprice/typprice.hpp"
#include "python/price_transform_py.hpp"

namespace kelvox::indicators::typprice {

struct Binding : price_transform::Binding<IndicatorState, 3> {
    static constexpr std::string_view module = "typprice";
    static constexpr std::string_view state_class = "TyppriceState";
    static constexpr const char* class_doc = nullptr;
    static constexpr const char* assets_doc = "Calculate Typical Price for multiple assets using SIMD operations\n\nThis function processes multiple assets simultaneously using SIMD (Single Instruction, Multiple Data)\noperations.\n\nTypical Price\n\nParameters:\n    inputs: per asset, the [high, low, close] arrays\n    options: an empty vector\n    optional_outputs: optional list of booleans\n\nReturns:\n    outputs and TyppriceState objects\n\nInput Structure:\n    inputs = [[high_1, low_1, close_1], [high_2, low_2, close_2], ...]\n\nExample:\n    >>> import numpy as np\n    >>> import kelvox as ke\n    >>> inputs = [[np.random.rand(10) for _ in range(3)] for _ in range(4)]\n    >>> outputs, states = ke.indicators.typprice.simd_by_assets(inputs, [], None)\n    >>> # outputs[0] and states[0] belong to asset 1, outputs[1] and states[1] to asset 2, ...\n\nNote: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).\nFor other numbers of assets, use the regular indicator function for each asset individually.";

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view inputs[] = {"high", "low", "close"};
        static constexpr std::string_view outputs[] = {"typprice"};
        static constexpr types::DisplayGroup groups[] = {{"typprice", "TYPPRICE", outputs, "", types::DisplayType::Overlay}};
        static constexpr types::IndicatorInfo record{"typprice", "Typical Price", inputs, {}, outputs, {}, groups,
                                                     types::IndicatorType::Price};
        return record;
    }
};

}  // namespace kelvox::indicators::typprice

KELVOX_BIND_MODULE(typprice, kelvox::indicators::typprice::Binding)
