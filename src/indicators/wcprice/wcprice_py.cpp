#include "indicators/wcprice/wcprice.hpp"
#include "python/price_transform_py.hpp"

namespace kelvox::indicators::wcprice {

struct Binding : price_transform::Binding<IndicatorState, 3> {
    static constexpr std::string_view module = "wcprice";
    static constexpr std::string_view state_class = "WcpriceState";
    static constexpr const char* class_doc = "";
    static constexpr const char* assets_doc = "Calculate Weighted Close Price for multiple assets using SIMD operations\n\nProcesses several assets at once for speed.\n\nParameters:\n    inputs: one entry per asset, each holding its [high, low, close] arrays\n    options: an empty list (WCPRICE needs no options)\n    optional_outputs: an optional list of booleans that select outputs\n\nReturns:\n    (outputs, states): outputs holds the WCPRICE results per asset, states one WcpriceState per\n    asset for continuing\n\nInput Structure:\n    inputs = [[high_1, low_1, close_1], [high_2, low_2, close_2], ...]\n\nExample:\n    >>> import numpy as np\n    >>> import kelvox as ke\n    >>> inputs = [[np.random.rand(10) for _ in range(3)] for _ in range(4)]\n    >>> outputs, states = ke.indicators.wcprice.simd_by_assets(inputs, [], None)\n\nNote: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).\nFor other numbers of assets, use the regular indicator function for each asset individually.";

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view inputs[] = {"high", "low", "close"};
        static constexpr std::string_view outputs[] = {"wcprice"};
        static constexpr types::DisplayGroup groups[] = {{"wcprice", "WCPRICE", outputs, "", types::DisplayType::Overlay}};
        static constexpr types::IndicatorInfo record{"wcprice", "Weighted Close Price", inputs, {}, outputs, {}, groups,
                                                     types::IndicatorType::Price};
        return record;
    }
};

}  // namespace kelvox::indicators::wcprice

KELVOX_BIND_MODULE(wcprice, kelvox::indicators::wcprice::Binding)
