// MIN: the smallest of the last `period` values of one series, and the
// rolling-minimum state that other indicators embed. n inputs give
// n - period + 1 outputs; the first belongs to input position period - 1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "kernels/window_extremum.hpp"
#include "json/json.hpp"
#include "math/period.hpp"
#include "core/types.hpp"

namespace kelvox::indicators::min {

inline constexpr std::size_t input_count = 1;
inline constexpr std::size_t option_count = 1;

// Rolling minimum of a window of p values: the smallest value and the number
// of values that came after its newest occurrence (0 when the newest value
// holds it; at most p - 1 between steps).
struct State {
    double min = 0.0;
    std::uint64_t trail = 0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("min", &State::min), json::field("trail", &State::trail));
    }

    double& value() { return min; }
    double value() const { return min; }

    // The state of the first window values[0 ..= last] (callers pass
    // last = period - 1), searched at the width the period calls for; its
    // minimum also goes to first_output[0] unless that is empty. A series
    // shorter than the window is an internal error.
    static State init_state(std::span<const double> values, std::uint64_t period, std::uint64_t last,
                            std::span<double> first_output);

    friend bool operator==(const State&, const State&) = default;
};

using IndicatorState = window_extremum::IndicatorState<State, window_extremum::Side::Min, true>;

// Position (0 = oldest) and value of the minimum of a non-empty window,
// chunked search in blocks of K = 4 or 8; the newest position among equal
// values.
template <int K>
std::pair<std::size_t, double> find_min_simd(std::span<const double> window) {
    return window_extremum::find<window_extremum::Side::Min, K>(window);
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

// Shortest series that gives one output: the truncated period (options[0]).
inline math::MinLen min_data(std::span<const double> options) { return window_extremum::min_data(options); }

}  // namespace kelvox::indicators::min
