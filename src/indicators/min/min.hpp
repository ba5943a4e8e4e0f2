// MIN: the smallest of the last `period` values of one series, and the
// rolling-minimum state that other indicators embed. n inputs give
// n - period + 1 outputs; the first belongs to input position period - 1.
// Both are the window-extremum templates on the minimum's side.
#pragma once
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "kernels/window_extremum.hpp"

namespace kelvox::indicators::min {

// The minimum's side: the extreme is the member and JSON key "min"; a
// continued run searches one value at a time at every period; the lanes'
// chunked search merges its tail with ordered comparisons.
struct Kind {
    static constexpr kernels::window_extremum::Side side = kernels::window_extremum::Side::Min;
    static constexpr std::string_view key = "min";
    template <class T>
    struct Extreme {
        T min{};
        static constexpr auto field = &Extreme::min;
    };
    static constexpr bool scalar_continuation = true;
    static constexpr kernels::window_extremum::Tail lane_tail = kernels::window_extremum::Tail::Ordered;
};

// One period of at least 1; the shortest series is the period itself (the
// rule window_extremum's indicator and ExtremumDriver apply).
struct Options : options::Period<0> {};

// Rolling minimum of a window: {min, trail}.
using State = kernels::window_extremum::State<Kind>;
using IndicatorState = kernels::window_extremum::IndicatorState<Kind>;

// Position (0 = oldest) and value of the minimum of a non-empty window,
// chunked search in blocks of K = 4 or 8; the newest position among equal
// values.
template <int K>
std::pair<std::size_t, double> find_min_simd(std::span<const double> window) {
    return kernels::window_extremum::find<Kind::side, K>(window);
}

inline Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                                    std::span<const double> options,
                                                                    common::OptionalOutputs = {}) {
    return kernels::window_extremum::indicator<Kind>(inputs, options);
}

}  // namespace kelvox::indicators::min
