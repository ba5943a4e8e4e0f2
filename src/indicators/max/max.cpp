/*
 * Defines MAX's out-of-line functions by forwarding to the window-extremum kernels on the maximum
 * side.
 */
#include "indicators/max/max.hpp"

namespace kelvox::indicators::max {

State State::init_state(std::span<const double> values, std::uint64_t period, std::uint64_t last,
                        std::span<double> first_output) {
    // first_window writes the first window's maximum into first_output and returns its value and
    // age. These become the state's two fields in that order.
    const auto f = window_extremum::first_window<window_extremum::Side::Max>(values, period, last, first_output);
    return State{f.value, f.age};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options, common::OptionalOutputs) {
    return window_extremum::indicator<IndicatorState, window_extremum::Side::Max>(inputs, options);
}

}  // namespace kelvox::indicators::max
