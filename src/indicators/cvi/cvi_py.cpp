#include "indicators/cvi/cvi.hpp"
#include "indicators/cvi/cvi_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::cvi {

struct Binding : python::binder::Defaults {
    using State = IndicatorState;
    static constexpr std::string_view module = "cvi";
    static constexpr std::string_view state_class = "CviState";
    static constexpr std::size_t inputs = 2;
    static constexpr std::size_t options = 1;
    static constexpr const char* assets_doc =
        "Calculate CVI (Chaikin Volatility Index) for multiple assets using SIMD operations\n"
        "\n"
        "This function processes multiple assets simultaneously for improved performance\n"
        "using SIMD (Single Instruction, Multiple Data) operations.\n"
        "\n"
        "The Chaikin Volatility Index (CVI) measures the rate of change of the\n"
        "trading range (high-low spread) over a specified period. It helps identify\n"
        "periods of increasing or decreasing volatility.\n"
        "\n"
        "Parameters:\n"
        "- inputs: Vector of asset inputs, where each asset contains [high, low] arrays\n"
        "- options: Vector containing [period] for the CVI calculation\n"
        "- optional_outputs: Optional list of booleans for additional outputs (none available for CVI)\n"
        "\n"
        "Returns:\n"
        "- Tuple of (outputs, states) where:\n"
        "  - outputs: Vector of CVI results for each asset (each asset returns one CVI line)\n"
        "  - states: Vector of CviState objects for continuing calculations\n"
        "\n"
        "Input Structure:\n"
        "The inputs parameter should be structured as:\n"
        "```\n"
        "inputs = [\n"
        "    [high_asset1, low_asset1],  # Asset 1\n"
        "    [high_asset2, low_asset2],  # Asset 2\n"
        "    # ... more assets\n"
        "]\n"
        "```\n"
        "\n"
        "Example:\n"
        "```python\n"
        "import numpy as np\n"
        "import kelvox as ke\n"
        "\n"
        "# Data for 4 assets, 20 periods each (SIMD requires 2, 4, 8, or 16 assets)\n"
        "high1 = np.array([82.15, 81.89, 83.03, 83.30, 83.85, 83.90, 83.33, 84.30, 84.84, 85.00,\n"
        "                  85.90, 86.58, 86.98, 88.00, 87.87, 88.32, 88.76, 89.25, 90.1, 90.5], dtype=np.float64)\n"
        "low1 = np.array([81.29, 80.64, 81.31, 82.65, 83.07, 83.11, 82.49, 82.30, 84.15, 84.11,\n"
        "                 84.03, 85.39, 85.76, 87.17, 87.01, 87.5, 88.1, 88.9, 89.2, 89.8], dtype=np.float64)\n"
        "# Similar data for assets 2, 3, 4...\n"
        "\n"
        "# Prepare inputs for SIMD processing (must be exactly 2, 4, 8, or 16 assets)\n"
        "inputs = [[high1, low1], [high2, low2], [high3, low3], [high4, low4]]\n"
        "\n"
        "# CVI options: [period]\n"
        "options = [10.0]  # 10-period CVI\n"
        "\n"
        "# Calculate CVI for all assets using SIMD\n"
        "outputs, states = ke.indicators.cvi.simd_by_assets(inputs, options, None)\n"
        "```\n"
        "\n"
        "Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).\n"
        "For other numbers of assets, use the regular indicator function for each asset individually.";

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"high", "low"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"cvi"};
        static constexpr types::DisplayGroup groups[] = {{"cvi", "CVI", outs, "", types::DisplayType::Indicator}};
        static constexpr types::IndicatorInfo record{
            "cvi", "Chaikin Volatility Indicator", ins, opts, outs, {}, groups, types::IndicatorType::Volatility};
        return record;
    }

    KELVOX_ENTRY_POINTS(cvi, 2)
    // Twice the first option, truncated; an empty list asks for the one it needs.
    static python::binder::MinData min_data(std::span<const double> o) {
        if (o.empty()) return python::binder::need_options(1);
        return python::binder::min_len(math::widen(cvi::min_len(o[0])));
    }
};

}  // namespace kelvox::indicators::cvi

KELVOX_BIND_MODULE(cvi, kelvox::indicators::cvi::Binding)
