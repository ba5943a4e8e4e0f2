#include "indicators/ema/ema.hpp"
#include "indicators/ema/ema_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::ema {

struct Binding : python::binder::FirstWording {
    using State = IndicatorState;
    static constexpr std::string_view module = "ema";
    static constexpr std::string_view state_class = "EmaState";
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t options = 1;
    static constexpr std::string_view label = "EMA";
    static constexpr const char* class_doc = "EMA State wrapper for Python";
    static constexpr const char* get_info = "EMA State - internal state for Exponential Moving Average";
    static constexpr bool repr = true;
    static constexpr const char* indicator_doc =
        "Exponential Moving Average: computes the EMA of one series and returns an (outputs, state) tuple.\n\n"
        "Native signature: indicator(inputs: array of 1 input slice, options: array of 1 option, "
        "optional_outputs: optional list of booleans)\n\n"
        "Args:\n"
        "    inputs: a list holding one array of real values\n"
        "    options: a list holding the period\n"
        "    optional_outputs: booleans selecting optional outputs (EMA has none)\n\n"
        "Returns:\n"
        "    A tuple (outputs, state): the list of output arrays (EMA has one) and the EmaState for continuing.\n\n"
        "Example:\n"
        "    >>> import numpy as np\n"
        "    >>> import kelvox as ke\n"
        "    >>> inputs = [np.array([1.0, 2.0, 3.0, 4.0, 5.0])]\n"
        "    >>> outputs, state = ke.indicators.ema.indicator(inputs, [3.0], None)\n"
        "    >>> print(outputs[0])";
    static constexpr const char* info_doc = "Get EMA info";
    static constexpr const char* assets_doc =
        "Calculate EMA (Exponential Moving Average) for multiple assets using SIMD operations\n\n"
        "Runs one period over 2, 4, 8 or 16 series at once: the series are packed into SIMD lanes and\n"
        "smoothed together, each getting exactly the values a single-series call gives. The EMA smooths\n"
        "each new value into the previous one with alpha = 2 / (period + 1).\n\n"
        "Parameters:\n"
        "    inputs: one list per asset, each holding one array of close values\n"
        "    options: a list holding the period\n"
        "    optional_outputs: booleans selecting optional outputs (EMA has none)\n\n"
        "Returns:\n"
        "    (outputs, states): the outputs per asset, and one EmaState per asset for continuing\n\n"
        "Input Structure:\n"
        "    inputs = [[close_1], [close_2], [close_3], [close_4]]\n\n"
        "Example:\n"
        "    >>> import numpy as np\n"
        "    >>> import kelvox as ke\n"
        "    >>> inputs = [[np.random.rand(30)] for _ in range(4)]\n"
        "    >>> outputs, states = ke.indicators.ema.simd_by_assets(inputs, [21.0], None)\n\n"
        "Note:\n"
        "    Only 2, 4, 8 or 16 assets are supported; otherwise call indicator once per asset.";
    static constexpr const char* batch_doc =
        "Continue calculation with new data\n\n"
        "Args:\n"
        "    inputs: a list holding one array of new real values\n\n"
        "Returns:\n"
        "    A list holding one output array, one value per new input";

    static constexpr auto range_check = python::binder::period_at_least_one;

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"real"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"ema"};
        static constexpr types::DisplayGroup groups[] = {{"ema", "EMA", outs, "", types::DisplayType::Overlay}};
        static constexpr types::IndicatorInfo record{"ema", "Exponential Moving Average", ins, opts, outs, {}, groups,
                                                     types::IndicatorType::Trend};
        return record;
    }

    KELVOX_ENTRY_POINTS(ema, 1)
    KELVOX_MIN_DATA(ema)
};

}  // namespace kelvox::indicators::ema

KELVOX_BIND_MODULE(ema, kelvox::indicators::ema::Binding)
