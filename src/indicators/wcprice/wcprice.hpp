/*
 * Weighted close price: each bar becomes (high + low + 2 * close) / 4, computed by the shared
 * price-transform kernel through Formula.
 */
#pragma once
#include <cmath>

#include "kernels/price_transform.hpp"

namespace kelvox::indicators::wcprice {

struct Formula {
    // Bar i of high, low and close.
    static double value(const kernels::price_transform::Prices<3>& x, std::size_t i) {
        // The close is doubled inside one fused multiply-add. For example, high 12, low 8 and
        // close 10 give (20 + 20) * 0.25 = 10.
        return std::fma(x[2][i], 2.0, x[0][i] + x[1][i]) * 0.25;
    }
};

using Options = kernels::price_transform::Options;
using IndicatorState = kernels::price_transform::UnitState<3, Formula>;

inline Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& in,
                                                                    std::span<const double> options = {},
                                                                    common::OptionalOutputs = {}) {
    return kernels::price_transform::indicator<IndicatorState>(in, options);
}

}  // namespace kelvox::indicators::wcprice
