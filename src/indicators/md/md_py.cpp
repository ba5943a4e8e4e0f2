#include "indicators/md/md.hpp"
#include "indicators/md/md_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::md {

struct Binding : python::binder::Defaults {
    using State = IndicatorState;
    static constexpr std::string_view module = "md";
    static constexpr std::string_view state_class = "MdState";
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t options = 1;
    static constexpr const char* class_doc = "";
    static constexpr const char* assets_doc =
        "Calculate MD for multiple assets using SIMD operations\n"
        "\n"
        "This function processes multiple assets simultaneously for improved performance\n"
        "using SIMD (Single Instruction, Multiple Data) operations.\n"
        "\n"
        "Parameters:\n"
        "- inputs: Vector of asset inputs for MD calculation\n"
        "- options: Vector of options for MD calculation\n"
        "- optional_outputs: Optional list of booleans for additional outputs\n"
        "\n"
        "Returns:\n"
        "- Tuple of (outputs, states) where:\n"
        "  - outputs: Vector of MD results for each asset\n"
        "  - states: Vector of MdState objects for continuing calculations\n"
        "\n"
        "Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).\n"
        "For other numbers of assets, use the regular indicator function for each asset individually.";

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"real"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"md"};
        static constexpr std::string_view opt_outs[] = {"sma"};
        static constexpr types::DisplayGroup groups[] = {{"md", "MD", outs, "", types::DisplayType::Indicator}};
        static constexpr types::IndicatorInfo record{"md", "Mean Deviation", ins, opts, outs, opt_outs, groups,
                                                     types::IndicatorType::Volatility};
        return record;
    }

    KELVOX_ENTRY_POINTS(md, 1)
    // Reads the first option only; an empty list asks for the one it needs.
    KELVOX_MIN_DATA(md)
};

}  // namespace kelvox::indicators::md

KELVOX_BIND_MODULE(md, kelvox::indicators::md::Binding)
