// MAX: the largest of the last `period` values of one series, and the
// rolling-maximum state that other indicators embed. n inputs give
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

namespace kelvox::indicators::max {

inline constexpr std::size_t input_count = 1;
inline constexpr std::size_t option_count = 1;

// Rolling maximum of a window of p values: the largest value and the number
// of values that came after its newest occurrence (0 when the newest value
// holds it; at most p - 1 between steps).
struct State {
    double max = 0.0;
    std::uint64_t trail = 0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("max", &State::max), json::field("trail", &State::trail));
    }

    double& value() { return max; }
    double value() const { return max; }

    // The state of the first window values[0 ..= last] (callers pass
    // last = period - 1), searched at the width the period calls for; its
    // maximum also goes to first_output[0] unless that is empty. A series
    // shorter than the window is an internal error.
    static State init_state(std::span<const double> values, std::uint64_t period, std::uint64_t last,
                            std::span<double> first_output);

    friend bool operator==(const State&, const State&) = default;
};

using IndicatorState = window_extremum::IndicatorState<State, window_extremum::Side::Max, false>;

// Position (0 = oldest) and value of the maximum of a non-empty window,
// chunked search in blocks of K = 4 or 8; the newest position among equal
// values.
template <int K>
std::pair<std::size_t, double> find_max_simd(std::span<const double> window) {
    return window_extremum::find<window_extremum::Side::Max, K>(window);
}

// MAX's streaming loop with chunked searches of width K (4 or 8): `values`
// starts with period - 1 values already seen (last = period - 1), and step i
// writes the maximum of values[i ..= i + period - 1] to outputs[i].
template <int K>
void cycle_max(std::span<const double> values, std::uint64_t period, std::uint64_t last, std::span<double> outputs,
               State& state) {
    static_assert(K == 4 || K == 8, "blocks of 4 or 8");
    ensure(period >= 1 && last == period - 1, "max: cycle_max needs last = period - 1");
    const std::size_t steps = values.size() > last ? values.size() - static_cast<std::size_t>(last) : 0;
    ensure(outputs.size() >= steps, "max: cycle_max output shorter than its steps");
    window_extremum::stream<window_extremum::Side::Max, K>(values.data(), steps, period, outputs.data(), state.max,
                                                           state.trail);
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

// Shortest series that gives one output: the truncated period (options[0]).
inline math::MinLen min_data(std::span<const double> options) { return window_extremum::min_data(options); }

}  // namespace kelvox::indicators::max
