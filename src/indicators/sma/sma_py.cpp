#include "indicators/sma/sma_lanes.hpp"
#include "indicators/sma/sma.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::sma {

struct Binding : python::binder::FirstWording {
    using State = IndicatorState;
    static constexpr std::string_view module = "sma";
    static constexpr std::string_view state_class = "SmaState";
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t options = 1;
    static constexpr std::string_view label = "SMA";
    static constexpr const char* class_doc = "SMA State wrapper for Python";
    static constexpr const char* get_info = "SMA State - internal state for Simple Moving Average";
    static constexpr bool repr = true;
    static constexpr const char* indicator_doc =
        "Simple Moving Average: computes the SMA of one series and returns an (outputs, state) tuple.\n\n"
        "Native signature: indicator(inputs: &[&[f64]; 1], options: &[f64; 1], optional_outputs: Option<Vec<bool>>)\n\n"
        "Args:\n"
        "    inputs: a list holding one array of real values\n"
        "    options: a list holding the period\n"
        "    optional_outputs: booleans selecting optional outputs (SMA has none)\n\n"
        "Returns:\n"
        "    A tuple (outputs, state): the list of output arrays (SMA has one) and the SmaState for continuing.\n\n"
        "Example:\n"
        "    >>> import numpy as np\n"
        "    >>> import kelvox as ke\n"
        "    >>> inputs = [np.array([1.0, 2.0, 3.0, 4.0, 5.0])]\n"
        "    >>> outputs, state = ke.indicators.sma.indicator(inputs, [3.0], None)\n"
        "    >>> print(outputs[0])\n"
        "    [3. 4.]";
    static constexpr const char* info_doc = "Get SMA info";
    static constexpr const char* assets_doc =
        "Calculate SMA (Simple Moving Average) for multiple assets using SIMD operations\n\n"
        "Runs one period over 2, 4, 8 or 16 series at once: the series are packed into SIMD lanes and\n"
        "advanced together, each getting exactly the values a single-series call gives. The SMA is the\n"
        "mean of the last `period` values.\n\n"
        "Parameters:\n"
        "    inputs: one list per asset, each holding one array of real values\n"
        "    options: a list holding the period\n"
        "    optional_outputs: booleans selecting optional outputs (SMA has none)\n\n"
        "Returns:\n"
        "    (outputs, states): the outputs per asset, and one SmaState per asset for continuing\n\n"
        "Input Structure:\n"
        "    inputs = [[real_1], [real_2], [real_3], [real_4]]\n\n"
        "Example:\n"
        "    >>> import numpy as np\n"
        "    >>> import kelvox as ke\n"
        "    >>> inputs = [[np.random.rand(10)] for _ in range(4)]\n"
        "    >>> outputs, states = ke.indicators.sma.simd_by_assets(inputs, [3.0], None)\n\n"
        "Note:\n"
        "    Only 2, 4, 8 or 16 assets are supported; otherwise call indicator once per asset.";
    static constexpr const char* batch_doc =
        "Continue calculation with new data\n\n"
        "Args:\n"
        "    inputs: a list holding one array of new real values\n\n"
        "Returns:\n"
        "    The list of output arrays (SMA has one), one value per new input";

    static constexpr auto range_check = python::binder::period_at_least_one;

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"real"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"sma"};
        static constexpr types::DisplayGroup groups[] = {{"sma", "SMA", outs, "", types::DisplayType::Overlay}};
        static constexpr types::IndicatorInfo record{"sma", "Simple Moving Average", ins, opts, outs, {}, groups,
                                                     types::IndicatorType::Trend};
        return record;
    }

    KELVOX_ENTRY_POINTS(sma, 1)
    KELVOX_MIN_DATA(sma)
};

}  // namespace kelvox::indicators::sma

KELVOX_BIND_MODULE(sma, kelvox::indicators::sma::Binding)
