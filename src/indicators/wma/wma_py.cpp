#include "indicators/wma/wma_lanes.hpp"
#include "indicators/wma/wma.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::wma {

struct Binding : python::binder::FirstWording {
    using State = IndicatorState;
    static constexpr std::string_view module = "wma";
    static constexpr std::string_view state_class = "WmaState";
    static constexpr std::size_t inputs = 1;
    static constexpr std::size_t options = 1;
    static constexpr std::string_view label = "WMA";
    static constexpr std::string_view indicator_count_message = "WMA requires exactly 1 option (period)";
    static constexpr std::string_view min_data_count_message = "WMA requires exactly 1 option (period)";
    static constexpr const char* class_doc = "WMA State wrapper for Python";
    static constexpr const char* get_info = "WMA State - internal state for Weighted Moving Average";
    static constexpr bool repr = true;
    static constexpr const char* indicator_doc =
        "Weighted Moving Average: computes the WMA of one series and returns an (outputs, state) pair.\n\n"
        "Args:\n"
        "    inputs: a list holding one array of real values\n"
        "    options: a list holding the period\n"
        "    optional_outputs: an optional list of flags selecting optional outputs ([True] adds sma,\n"
        "        the plain mean of the same window)\n\n"
        "Returns:\n"
        "    A tuple (outputs, state): outputs is a list of arrays, state a WmaState for continuing\n"
        "    calculations.\n\n"
        "Example:\n"
        "    >>> import numpy as np\n"
        "    >>> import kelvox as ke\n"
        "    >>> inputs = [np.array([1.0, 2.0, 3.0, 4.0, 5.0])]\n"
        "    >>> outputs, state = ke.indicators.wma.indicator(inputs, [3.0], None)\n"
        "    >>> print(outputs[0])\n"
        "    [3.33333333 4.33333333]";
    static constexpr const char* info_doc = "Get WMA info";
    static constexpr const char* assets_doc =
        "Calculate WMA (Weighted Moving Average) for multiple assets using SIMD operations\n\n"
        "Runs one period over 2, 4, 8 or 16 series at once, packed into SIMD lanes; each series gets\n"
        "exactly the values a single-series call gives.\n\n"
        "Parameters:\n"
        "    inputs: one list per asset, each holding one [real] array\n"
        "    options: a list with one value, the period\n"
        "    optional_outputs: an optional list of flags selecting optional outputs ([True] adds sma)\n\n"
        "Returns:\n"
        "    A tuple (outputs, states): the outputs per asset, and a list of WmaState objects for\n"
        "    continuing calculations\n\n"
        "Input Structure:\n"
        "    inputs = [[real_1], [real_2], [real_3], [real_4]]\n\n"
        "Example:\n"
        "    >>> import numpy as np\n"
        "    >>> import kelvox as ke\n"
        "    >>> inputs = [[np.random.rand(50)] for _ in range(4)]\n"
        "    >>> outputs, states = ke.indicators.wma.simd_by_assets(inputs, [10.0], None)\n\n"
        "Note:\n"
        "    Only 2, 4, 8 or 16 assets are supported; for other counts call indicator once per asset.";
    static constexpr const char* batch_doc =
        "Continue calculation with new data\n\n"
        "Args:\n"
        "    inputs: a list holding one array of new real values\n\n"
        "Returns:\n"
        "    A list of output arrays, one value per new input in each";

    static constexpr auto range_check = python::binder::period_at_least_one;

    static const types::IndicatorInfo& info() {
        static constexpr std::string_view ins[] = {"real"};
        static constexpr std::string_view opts[] = {"period"};
        static constexpr std::string_view outs[] = {"wma"};
        static constexpr std::string_view optional[] = {"sma"};
        static constexpr std::string_view group_outs[] = {"wma", "sma"};
        static constexpr types::DisplayGroup groups[] = {
            {"wma", "Moving Averages", group_outs, "", types::DisplayType::Overlay}};
        static constexpr types::IndicatorInfo record{"wma", "Weighted Moving Average", ins, opts, outs, optional,
                                                     groups, types::IndicatorType::Trend};
        return record;
    }

    KELVOX_ENTRY_POINTS(wma, 1)
    KELVOX_MIN_DATA(wma)
};

}  // namespace kelvox::indicators::wma

KELVOX_BIND_MODULE(wma, kelvox::indicators::wma::Binding)
