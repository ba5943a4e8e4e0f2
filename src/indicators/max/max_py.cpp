#include "indicators/max/max.hpp"
#include "indicators/max/max_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::max {

struct Binding : python::binder::Defaults {
    using State = IndicatorState;
    static constexpr std::string_view module = "max";
    static constexpr std::string_view state_class = "MaxState";
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t options = 1;
    static constexpr const char* assets_doc =
        "Calculate MAX for multiple assets using SIMD operations\n"
        "\n"
        "This function processes multiple assets simultaneously for improved performance\n"
        "using SIMD (Single Instruction, Multiple Data) operations.\n"
        "\n"
        "Parameters:\n"
        "- inputs: Vector of asset inputs for MAX calculation\n"
        "- options: Vector of options for MAX calculation\n"
        "- optional_outputs: Optional list of booleans for additional outputs\n"
        "\n"
        "Returns:\n"
        "- Tuple of (outputs, states) where:\n"
        "  - outputs: Vector of MAX results for each asset\n"
        "  - states: Vector of MaxState objects for continuing calculations\n"
        "\n"
        "Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).\n"
        "For other numbers of assets, use the regular indicator function for each asset individually.";

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"real"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"max"};
        static constexpr types::DisplayGroup groups[] = {{"max", "MAX", outs, "", types::DisplayType::Overlay}};
        static constexpr types::IndicatorInfo record{"max", "maximum", ins, opts, outs, {}, groups,
                                                     types::IndicatorType::Price};
        return record;
    }

    KELVOX_ENTRY_POINTS(max, 1)
    KELVOX_MIN_DATA(max)
};

}  // namespace kelvox::indicators::max

KELVOX_BIND_MODULE(max, kelvox::indicators::max::Binding)
