/*
 * Builds KVO's warm-up and its entry point. The steady loop, the options check and the state
 * handling come from the shared EMA-difference code, which init_state feeds with the seven running
 * values in State's field order.
 */
#include "indicators/kvo/kvo.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::kvo {

// Bar 0 seeds the previous bar; bar 1's force seeds both EMAs; bars 2 .. l - 1
// smooth. The short EMA of bars s .. l - 1 goes to its first slots.
State Shape::init_state(const common::Inputs<4>& in, const Params& p, common::Outputs& out) {
    const std::uint64_t s = p.periods[0], l = p.periods[1];
    for (const auto& x : in) ensure(!x.empty() && x.size() >= l, "kvo: warm-up outside the series");
    const common::Slice h = in[0], lo = in[1], c = in[2], vol = in[3];
    const auto mult = ed::multipliers_of<Shape>(p);
    // Both EMAs and cm start at zero, and trend is -2, so bar 1's first strict move in either
    // direction sets it; bar 0 stands as the previous bar.
    double v[7] = {0.0, 0.0, 0.0, -2.0, (h[0] + lo[0]) + c[0], h[0], lo[0]};
    const double m[4] = {mult[0][0], mult[0][1], mult[1][0], mult[1][1]};
    common::Vec& sh = out[1];
    for (std::uint64_t i = 1; i < l; ++i) {
        const double vf = force(v, h[i], lo[i], c[i], vol[i]);
        // Bar 1 seeds both averages with its own force instead of smoothing from zero.
        if (i == 1) {
            v[0] = vf;
            v[1] = vf;
        } else {
            ed::two_emas(v, m, vf);
        }
        // sh is out[1], short_ema, and it is empty when not selected. With s = 3 and l = 6, bars 3
        // to 5 fill slots 0 to 2.
        if (!sh.empty() && i >= s) {
            ensure(i - s < sh.size(), "kvo: short EMA slot outside its output");
            sh[i - s] = v[0];
        }
    }
    return State{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    return ed::indicator<Shape>(inputs, options, sel);
}

}  // namespace kelvox::indicators::kvo
