#include "indicators/medprice/medprice.hpp"
#include "python/price_transform_py.hpp"

namespace kelvox::indicators::medprice {

struct Binding : price_transform::Binding<IndicatorState, 2> {
    static constexpr std::string_view module = "medprice";
    static constexpr std::string_view state_class = "MedpriceState";
    static constexpr const char* class_doc = nullptr;
    static constexpr const char* assets_doc = "Calculate MEDPRICE for multiple assets using SIMD operations\n\nThis function processes multiple assets simultaneously using SIMD (Single Instruction, Multiple Data)\noperations.\n\nParameters:\n    inputs: vector of asset inputs\n    options: vector of options\n    optional_outputs: optional list of booleans\n\nReturns:\n    outputs per asset and MedpriceState objects\n\nNote: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).\nFor other numbers of assets, use the regular indicator function for each asset individually.";

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view inputs[] = {"high", "low"};
        static constexpr std::string_view outputs[] = {"medprice"};
        static constexpr types::DisplayGroup groups[] = {{"medprice", "MEDPRICE", outputs, "", types::DisplayType::Overlay}};
        static constexpr types::IndicatorInfo record{"medprice", "Median Price", inputs, {}, outputs, {}, groups,
                                                     types::IndicatorType::Price};
        return record;
    }
};

}  // namespace kelvox::indicators::medprice

KELVOX_BIND_MODULE(medprice, kelvox::indicators::medprice::Binding)
