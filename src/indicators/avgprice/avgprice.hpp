/*
 * Computes the average of one bar's four prices and hands it to the shared price-transform kernel.
 * That kernel provides the options, the state and the run, so this file adds only the formula.
 */
#pragma once
#include "kernels/price_transform.hpp"

namespace kelvox::indicators::avgprice {

struct Formula {
    // Bar i of open, high, low and close.
    static double value(const kernels::price_transform::Prices<4>& x, std::size_t i) {
        // The parentheses fix the order of the additions and so the rounding. Example: 10 + 12 + 8
        // + 10 gives 40, and times 0.25 gives 10.
        return (((x[0][i] + x[1][i]) + x[2][i]) + x[3][i]) * 0.25;
    }
};

using Options = kernels::price_transform::Options;
using IndicatorState = kernels::price_transform::UnitState<4, Formula>;

// The optional outputs are taken for the common signature but never passed on; only inputs and
// options reach the kernel.
inline Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& in,
                                                                    std::span<const double> options = {},
                                                                    common::OptionalOutputs = {}) {
    return kernels::price_transform::indicator<IndicatorState>(in, options);
}

}  // namespace kelvox::indicators::avgprice
