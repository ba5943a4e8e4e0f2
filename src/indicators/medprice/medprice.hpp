#pragma once
#include "kernels/price_transform.hpp"

namespace kelvox::indicators::medprice {

struct Formula {
    static void apply(const common::Inputs<2>& in, double* out, std::size_t n) {
        const double* h = in[0].data();
        const double* l = in[1].data();
        for (std::size_t i = 0; i < n; ++i) out[i] = (h[i] + l[i]) * 0.5;
    }
};

using IndicatorState = price_transform::UnitState<2, Formula>;

inline Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& in,
                                                                     std::span<const double> = {},
                                                                     common::OptionalOutputs = {}) {
    return price_transform::indicator<IndicatorState>(in);
}

}  // namespace kelvox::indicators::medprice
