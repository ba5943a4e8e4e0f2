#pragma once
#include "kernels/price_transform.hpp"

namespace kelvox::indicators::medprice {

struct Formula {
    // Bar i of high and low.
    static double value(const kernels::price_transform::Prices<2>& x, std::size_t i) { return (x[0][i] + x[1][i]) * 0.5; }
};

using IndicatorState = kernels::price_transform::UnitState<2, Formula>;

inline Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& in,
                                                                    std::span<const double> = {},
                                                                    common::OptionalOutputs = {}) {
    return kernels::price_transform::indicator<IndicatorState>(in);
}

}  // namespace kelvox::indicators::medprice
