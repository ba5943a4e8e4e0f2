// Balance of power: (close - open) / (high - low) per bar, the range floored
// at the double epsilon (a zero, negative or NaN range takes the epsilon).
// No options, no warm-up, nothing carried between calls.
#pragma once
#include <limits>

#include "kernels/price_transform.hpp"
#include "kernels/packs.hpp"

namespace kelvox::indicators::bop {

struct Formula {
    // Bar i of open, high, low and close; a true division.
    static double value(const kernels::price_transform::Prices<4>& x, std::size_t i) {
        const double body = x[3][i] - x[0][i];
        const double range = x[1][i] - x[2][i];
        return body / kernels::lane_packs::max_num(range, std::numeric_limits<double>::epsilon());
    }
};

using Options = kernels::price_transform::Options;
using IndicatorState = kernels::price_transform::UnitState<4, Formula>;

inline Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& in,
                                                                    std::span<const double> options = {},
                                                                    common::OptionalOutputs = {}) {
    return kernels::price_transform::indicator<IndicatorState>(in, options);
}

}  // namespace kelvox::indicators::bop
