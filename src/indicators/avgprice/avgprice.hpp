#pragma once
#include "kernels/price_transform.hpp"

namespace kelvox::indicators::avgprice {

struct Formula {
    static void apply(const common::Inputs<4>& in, double* out, std::size_t n) {
        const double* o = in[0].data();
        const double* h = in[1].data();
        const double* l = in[2].data();
        const double* c = in[3].data();
        for (std::size_t i = 0; i < n; ++i) out[i] = (((o[i] + h[i]) + l[i]) + c[i]) * 0.25;
    }
};

using IndicatorState = price_transform::UnitState<4, Formula>;

inline Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& in,
                                                                     std::span<const double> = {},
                                                                     common::OptionalOutputs = {}) {
    return price_transform::indicator<IndicatorState>(in);
}

}  // namespace kelvox::indicators::avgprice
