#include "indicators/wilders/wilders_lanes.hpp"
#include "indicators/wilders/wilders.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::wilders {

struct Binding : python::binder::Defaults {
    using State = IndicatorState;
    static constexpr std::string_view module = "wilders";
    static constexpr std::string_view state_class = "WildersState";
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t options = 1;
    static constexpr const char* assets_doc =
        "Calculate Wilders Moving Average for multiple assets using SIMD operations\n\n"
        "This function processes multiple assets simultaneously for improved performance using SIMD\n"
        "(Single Instruction, Multiple Data) operations.\n\n"
        "Wilders Moving Average\n\n"
        "Parameters:\n"
        "    inputs: vector of asset inputs, each asset holding [real] arrays\n"
        "    options: vector with 1 option [period]\n"
        "    optional_outputs: optional list of booleans for selecting outputs\n\n"
        "Returns:\n"
        "    tuple of (outputs, states):\n"
        "        outputs: WILDERS results for each asset\n"
        "        states: WildersState objects for continuing calculations\n\n"
        "Input Structure:\n"
        "    inputs = [[real_1], [real_2], [real_3], [real_4]]\n\n"
        "Example:\n"
        "    >>> import numpy as np\n"
        "    >>> import kelvox as ke\n"
        "    >>> inputs = [[np.random.rand(50)] for _ in range(4)]\n"
        "    >>> options = [14.0]\n"
        "    >>> outputs, states = ke.indicators.wilders.simd_by_assets(inputs, options, None)\n"
        "    >>> # outputs[0] and states[0] belong to asset 1, outputs[1] and states[1] to asset 2, ...\n\n"
        "Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).\n"
        "For other numbers of assets, use the regular indicator function for each asset individually.";

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"real"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"wilders"};
        static constexpr types::DisplayGroup groups[] = {
            {"wilders", "WILDERS", outs, "", types::DisplayType::Overlay}};
        static constexpr types::IndicatorInfo record{"wilders", "Wilder's Smoothing", ins, opts, outs, {}, groups,
                                                     types::IndicatorType::Trend};
        return record;
    }

    KELVOX_ENTRY_POINTS(wilders, 1)
    // No count check of its own: further options are ignored, an empty list
    // asks for the one it reads.
    KELVOX_MIN_DATA(wilders)
};

}  // namespace kelvox::indicators::wilders

KELVOX_BIND_MODULE(wilders, kelvox::indicators::wilders::Binding)
