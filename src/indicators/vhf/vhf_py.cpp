#include "indicators/vhf/vhf.hpp"
#include "indicators/vhf/vhf_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::vhf {

struct Binding : python::binder::Defaults {
    using State = IndicatorState;
    static constexpr std::string_view module = "vhf";
    static constexpr std::string_view state_class = "VhfState";
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t options = 1;
    static constexpr const char* class_doc = "";
    static constexpr const char* assets_doc =
        "Calculate Vertical Horizontal Filter for multiple assets using SIMD operations\n"
        "\n"
        "This function processes multiple assets simultaneously for improved performance\n"
        "using SIMD (Single Instruction, Multiple Data) operations.\n"
        "\n"
        "Vertical Horizontal Filter\n"
        "\n"
        "Parameters:\n"
        "- inputs: Vector of asset inputs, where each asset contains [real] arrays\n"
        "- options: Vector with 1 option [period]\n"
        "- optional_outputs: Optional list of booleans for selecting outputs\n"
        "\n"
        "Returns:\n"
        "- Tuple of (outputs, states) where:\n"
        "  - outputs: Vector of VHF results for each asset\n"
        "  - states: Vector of VhfState objects for continuing calculations\n"
        "\n"
        "Input Structure:\n"
        "The inputs parameter should be structured as:\n"
        "```\n"
        "inputs = [\n"
        "    [real],  # Asset 1\n"
        "    [real],  # Asset 2\n"
        "    ...\n"
        "]\n"
        "```\n"
        "\n"
        "Example:\n"
        "```python\n"
        "import numpy as np\n"
        "import kelvox as ke\n"
        "\n"
        "real1 = np.array([1.0, 2.0, 3.0, 2.5, 4.0, 3.5, 5.0, 4.5, 6.0, 5.5, 7.0, 6.5, 8.0, 7.5, 9.0, 8.5])\n"
        "real2 = np.array([2.0, 3.0, 4.0, 3.5, 5.0, 4.5, 6.0, 5.5, 7.0, 6.5, 8.0, 7.5, 9.0, 8.5, 10.0, 9.5])\n"
        "real3 = np.array([3.0, 4.0, 5.0, 4.5, 6.0, 5.5, 7.0, 6.5, 8.0, 7.5, 9.0, 8.5, 10.0, 9.5, 11.0, 10.5])\n"
        "real4 = np.array([4.0, 5.0, 6.0, 5.5, 7.0, 6.5, 8.0, 7.5, 9.0, 8.5, 10.0, 9.5, 11.0, 10.5, 12.0, 11.5])\n"
        "\n"
        "inputs = [[real1], [real2], [real3], [real4]]\n"
        "options = [14.0]  # period=14\n"
        "\n"
        "outputs, states = ke.indicators.vhf.simd_by_assets(inputs, options, None)\n"
        "# outputs[i] holds the VHF values of asset i + 1\n"
        "# states[i] holds the state of asset i + 1 for continuation\n"
        "```\n"
        "\n"
        "Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).\n"
        "For other numbers of assets, use the regular indicator function for each asset individually.";

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"real"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"vhf"};
        static constexpr types::DisplayGroup groups[] = {{"vhf", "VHF", outs, "", types::DisplayType::Indicator}};
        static constexpr types::IndicatorInfo record{"vhf", "Vertical Horizontal Filter", ins, opts, outs, {}, groups,
                                                     types::IndicatorType::Trend};
        return record;
    }

    KELVOX_ENTRY_POINTS(vhf, 1)
    KELVOX_MIN_DATA(vhf)
};

}  // namespace kelvox::indicators::vhf

KELVOX_BIND_MODULE(vhf, kelvox::indicators::vhf::Binding)
