/*
 * Computes typical price per bar from high, low and close as a stateless transform. Formula holds
 * the arithmetic, and price_transform supplies the state and the indicator around it.
 */
#pragma once
#include "kernels/price_transform.hpp"

namespace kelvox::indicators::typprice {

struct Formula {
    static void apply(const common::Inputs<3>& in, double* out, std::size_t n) {
        const double* h = in[0].data();
        const double* l = in[1].data();
        const double* c = in[2].data();
        // The sum is formed as (high + low) + close in that fixed order and is then multiplied by
        // the constant; nothing is carried from one bar to the next.
        for (std::size_t i = 0; i < n; ++i) out[i] = ((h[i] + l[i]) + c[i]) * 0.3333333333333333;
    }
};

using IndicatorState = price_transform::UnitState<3, Formula>;

// The options and the output selection are accepted only to match the common signature and are
// ignored.
inline Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& in,
                                                                     std::span<const double> = {},
                                                                     common::OptionalOutputs = {}) {
    return price_transform::indicator<IndicatorState>(in);
}

}  // namespace kelvox::indicators::typprice
