// Market facilitation index: each bar's range over its volume, the volume
// floored at 2^-52 (a NaN volume too). One value per bar, nothing carried
// between calls: the state is field-less and written as null.
#pragma once
#include <limits>

#include "kernels/price_transform.hpp"
#include "kernels/packs.hpp"

namespace kelvox::indicators::marketfi {

struct Formula {
    // Bar i of high, low and volume; the range is not guarded.
    static double value(const kernels::price_transform::Prices<3>& x, std::size_t i) {
        return (x[0][i] - x[1][i]) / kernels::lane_packs::max_num(x[2][i], std::numeric_limits<double>::epsilon());
    }
};

using Options = kernels::price_transform::Options;
using IndicatorState = kernels::price_transform::UnitState<3, Formula>;

inline Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& in,
                                                                    std::span<const double> options = {},
                                                                    common::OptionalOutputs = {}) {
    return kernels::price_transform::indicator<IndicatorState>(in, options);
}

}  // namespace kelvox::indicators::marketfi
