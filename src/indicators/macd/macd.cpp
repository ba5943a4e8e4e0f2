#include "indicators/macd/macd.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::macd {

std::uint64_t required_length(double long_period, double signal_period) {
    return math::sat_sub(math::to_period(long_period + signal_period), 1);
}

// Both EMAs from x[0], the signal from 0, over positions 1 .. l + g - 3: the
// signal is seeded with the MACD value at position l - 1 (where the line
// begins) and smoothed at every other position; each position writes the
// line, short and long EMA slots it owns.
State Shape::init_state(const common::Inputs<1>& in, const Params& p, common::Outputs& out) {
    const common::Slice x = in[0];
    const std::uint64_t s = p.periods[0], l = p.periods[1], g = p.periods[2];
    ensure(l >= 1 && g >= 1 && x.size() >= l + g - 1, "macd: warm-up outside the series");
    common::Vec& line = out[0];
    common::Vec& sh = out[3];
    common::Vec& lo = out[4];
    ensure(line.size() + 1 >= g, "macd: MACD line shorter than its warm-up");
    const auto mult = ed::multipliers_of<Shape>(p);
    double v[3] = {x[0], x[0], 0.0};
    const double m[6] = {mult[0][0], mult[0][1], mult[1][0], mult[1][1], mult[2][0], mult[2][1]};
    if (l == 1 && g >= 2) line[0] = 0.0;
    for (std::uint64_t j = 1; j + 2 < l + g; ++j) {
        const double d = line_step(v, m, x[j]);
        v[2] = j == l - 1 ? d : ed::ema_step(v[2], m[4], m[5], d);
        if (j >= l - 1) line[j - (l - 1)] = d;
        if (!sh.empty() && j >= s) {
            ensure(j - s < sh.size(), "macd: short EMA slot outside its output");
            sh[j - s] = v[0];
        }
        if (!lo.empty() && j >= l) {
            ensure(j - l < lo.size(), "macd: long EMA slot outside its output");
            lo[j - l] = v[1];
        }
    }
    return State{v[0], v[1], v[2]};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    return ed::indicator<Shape>(inputs, options, sel);
}

}  // namespace kelvox::indicators::macd
