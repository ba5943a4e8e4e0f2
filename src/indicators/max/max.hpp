// MAX: the largest of the last `period` values of one series, and the
// rolling-maximum state that other indicators embed. n inputs give
// n - period + 1 outputs; the first belongs to input position period - 1.
// Both are the window-extremum templates on the maximum's side.
#pragma once
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "kernels/window_extremum.hpp"

namespace kelvox::indicators::max {

// The maximum's side: the extreme is the member and JSON key "max"; a
// continued run searches at the width of its period; the lanes' chunked
// search lets a NaN in its tail take over.
struct Kind {
    static constexpr kernels::window_extremum::Side side = kernels::window_extremum::Side::Max;
    static constexpr std::string_view key = "max";
    template <class T>
    struct Extreme {
        T max{};
        static constexpr auto field = &Extreme::max;
    };
    static constexpr bool scalar_continuation = false;
    static constexpr kernels::window_extremum::Tail lane_tail = kernels::window_extremum::Tail::NanTakes;
};

// One period of at least 1; the shortest series is the period itself (the
// rule window_extremum's indicator and ExtremumDriver apply).
struct Options : options::Period<0> {};

// Rolling maximum of a window: {max, trail}.
using State = kernels::window_extremum::State<Kind>;
using IndicatorState = kernels::window_extremum::IndicatorState<Kind>;

// Position (0 = oldest) and value of the maximum of a non-empty window,
// chunked search in blocks of K = 4 or 8; the newest position among equal
// values.
template <int K>
std::pair<std::size_t, double> find_max_simd(std::span<const double> window) {
    return kernels::window_extremum::find<Kind::side, K>(window);
}

inline Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                                    std::span<const double> options,
                                                                    common::OptionalOutputs = {}) {
    return kernels::window_extremum::indicator<Kind>(inputs, options);
}

}  // namespace kelvox::indicators::max
