/*
 * Median price of high and low, bar by bar, on the shared price-transform kernel: Formula supplies
 * the value of one bar, and the kernel's two-input UnitState and indicator run the series, options
 * and state around it.
 */
#pragma once
#include "kernels/price_transform.hpp"

namespace kelvox::indicators::medprice {

struct Formula {
    // Bar i of high and low.
    static double value(const kernels::price_transform::Prices<2>& x, std::size_t i) {
        return kernels::price_transform::median_price(x[0][i], x[1][i]);
    }
};

using Options = kernels::price_transform::Options;
using IndicatorState = kernels::price_transform::UnitState<2, Formula>;

// Optional outputs are accepted but unnamed and unused; the result comes entirely from the shared
// kernel, with the state type choosing this formula.
inline Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& in,
                                                                    std::span<const double> options = {},
                                                                    common::OptionalOutputs = {}) {
    return kernels::price_transform::indicator<IndicatorState>(in, options);
}

}  // namespace kelvox::indicators::medprice
