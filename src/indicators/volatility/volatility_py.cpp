#include "indicators/volatility/volatility_lanes.hpp"
#include "indicators/volatility/volatility.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::volatility {

struct Binding : python::binder::Defaults {
    using State = IndicatorState;
    static constexpr std::string_view module = "volatility";
    static constexpr std::string_view state_class = "VolatilityState";
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t options = 1;
    static constexpr const char* class_doc = "";
    static constexpr const char* assets_doc =
        "Calculate Annualized Historical Volatility for multiple assets using SIMD operations\n"
        "\n"
        "This function processes multiple assets simultaneously for improved performance\n"
        "using SIMD (Single Instruction, Multiple Data) operations.\n"
        "\n"
        "Annualized Historical Volatility\n"
        "\n"
        "Parameters:\n"
        "- inputs: Vector of asset inputs, where each asset contains [real] arrays\n"
        "- options: Vector with 1 option [period]\n"
        "- optional_outputs: Optional list of booleans for selecting outputs\n"
        "\n"
        "Returns:\n"
        "- Tuple of (outputs, states) where:\n"
        "  - outputs: Vector of VOLATILITY results for each asset\n"
        "  - states: Vector of VolatilityState objects for continuing calculations\n"
        "\n"
        "Input Structure:\n"
        "The inputs parameter should be structured as:\n"
        "```\n"
        "inputs = [\n"
        "    [real] asset1,  # Asset 1\n"
        "    [real] asset2,  # Asset 2\n"
        "    # ... more assets\n"
        "]\n"
        "```\n"
        "\n"
        "Example:\n"
        "```python\n"
        "import numpy as np\n"
        "import kelvox as ke\n"
        "\n"
        "inputs = [[real1], [real2], [real3], [real4]]\n"
        "options = [30.0]  # period=30\n"
        "\n"
        "# Calculate VOLATILITY for all assets using SIMD\n"
        "outputs, states = ke.indicators.volatility.simd_by_assets(inputs, options, None)\n"
        "\n"
        "# outputs[0] contains VOLATILITY values for asset 1\n"
        "# outputs[1] contains VOLATILITY values for asset 2\n"
        "# outputs[2] contains VOLATILITY values for asset 3\n"
        "# outputs[3] contains VOLATILITY values for asset 4\n"
        "# states[0] contains the state for asset 1 (for continuation)\n"
        "# states[1] contains the state for asset 2 (for continuation)\n"
        "# states[2] contains the state for asset 3 (for continuation)\n"
        "# states[3] contains the state for asset 4 (for continuation)\n"
        "```\n"
        "\n"
        "Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).\n"
        "For other numbers of assets, use the regular indicator function for each asset individually.";

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"real"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"volatility"};
        static constexpr types::DisplayGroup groups[] = {
            {"volatility", "VOLATILITY", outs, "", types::DisplayType::Indicator}};
        static constexpr types::IndicatorInfo record{
            "volatility", "Volatility Indicator", ins, opts, outs, {}, groups, types::IndicatorType::Volatility};
        return record;
    }

    KELVOX_ENTRY_POINTS(volatility, 1)
    // Reads the first option only; an empty list asks for the one it needs.
    KELVOX_MIN_DATA(volatility)
};

}  // namespace kelvox::indicators::volatility

KELVOX_BIND_MODULE(volatility, kelvox::indicators::volatility::Binding)
