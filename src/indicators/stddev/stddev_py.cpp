#include "indicators/stddev/stddev_lanes.hpp"
#include "indicators/stddev/stddev.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::stddev {

struct Binding : python::binder::Defaults {
    using State = IndicatorState;
    static constexpr std::string_view module = "stddev";
    static constexpr std::string_view state_class = "StddevState";
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t options = 1;
    static constexpr bool min_data_counts = true;
    static constexpr const char* class_doc = "";
    static constexpr const char* assets_doc =
        "Calculate STDDEV (Standard Deviation) for multiple assets using SIMD operations\n"
        "\n"
        "This function processes multiple assets simultaneously for improved performance\n"
        "using SIMD (Single Instruction, Multiple Data) operations.\n"
        "\n"
        "Standard Deviation measures the degree of variation from the average (mean)\n"
        "over a specified period. It quantifies the amount of dispersion in a dataset,\n"
        "with higher values indicating greater volatility.\n"
        "\n"
        "Parameters:\n"
        "- inputs: Vector of asset inputs, where each asset contains [close] arrays\n"
        "- options: Vector containing [period] for standard deviation calculation\n"
        "- optional_outputs: Optional list of booleans; [True] adds the SMA (window mean) output\n"
        "\n"
        "Returns:\n"
        "- Tuple of (outputs, states) where:\n"
        "  - outputs: Vector of results for each asset: its STDDEV values, followed by its SMA values when requested\n"
        "  - states: Vector of StddevState objects for continuing calculations\n"
        "\n"
        "Input Structure:\n"
        "```\n"
        "inputs = [\n"
        "    [close] asset1,  # Asset 1\n"
        "    [close] asset2,  # Asset 2\n"
        "    # ... more assets\n"
        "]\n"
        "```\n"
        "\n"
        "Example:\n"
        "```python\n"
        "import numpy as np\n"
        "import kelvox as ke\n"
        "\n"
        "close1 = np.array([10.0, 11.0, 12.0, 11.5, 12.5, 13.0, 12.0, 12.5, 13.5, 14.0], dtype=np.float64)\n"
        "close2 = np.array([20.0, 21.0, 20.5, 22.0, 21.5, 22.5, 23.0, 22.0, 23.5, 24.0], dtype=np.float64)\n"
        "close3 = np.array([30.0, 29.5, 31.0, 30.5, 32.0, 31.5, 33.0, 32.5, 34.0, 33.5], dtype=np.float64)\n"
        "close4 = np.array([40.0, 41.5, 41.0, 42.5, 42.0, 43.5, 43.0, 44.5, 44.0, 45.5], dtype=np.float64)\n"
        "inputs = [[close1], [close2], [close3], [close4]]\n"
        "\n"
        "outputs, states = ke.indicators.stddev.simd_by_assets(inputs, [5.0], None)\n"
        "# outputs[i] contains the STDDEV values of asset i + 1\n"
        "# states[i] contains the state of asset i + 1 (for continuation)\n"
        "```\n"
        "\n"
        "Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).\n"
        "For other numbers of assets, use the regular indicator function for each asset individually.";

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"real"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"stddev"};
        static constexpr std::string_view opt_outs[] = {"sma"};
        static constexpr std::string_view g0[] = {"stddev"};
        static constexpr std::string_view g1[] = {"sma"};
        static constexpr types::DisplayGroup groups[] = {{"stddev", "STDDEV", g0, "", types::DisplayType::Indicator},
                                                         {"sma", "SMA", g1, "", types::DisplayType::Overlay}};
        static constexpr types::IndicatorInfo record{"stddev", "Standard Deviation", ins, opts, outs, opt_outs, groups,
                                                     types::IndicatorType::Volatility};
        return record;
    }

    KELVOX_ENTRY_POINTS(stddev, 1)
    KELVOX_MIN_DATA(stddev)
};

}  // namespace kelvox::indicators::stddev

KELVOX_BIND_MODULE(stddev, kelvox::indicators::stddev::Binding)
