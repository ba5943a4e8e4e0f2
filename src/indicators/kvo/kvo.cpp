#include "indicators/kvo/kvo.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::kvo {

std::optional<Shape::Params> Shape::parse(std::span<const double> o) {
    if (o.size() < option_count) return std::nullopt;
    Params p;
    p.periods = {math::to_period(o[0]), math::to_period(o[1]), 0};
    p.multipliers = {ed::multipliers(p.periods[0]), ed::multipliers(p.periods[1])};
    p.min_len = math::sat_add(p.periods[1], 1);
    return p;
}

// Bar 0 seeds the previous bar; bar 1's force seeds both EMAs; bars 2 .. l - 1
// smooth. The short EMA of bars s .. l - 1 goes to its first slots.
State Shape::init_state(const common::Inputs<4>& in, const Params& p, common::Outputs& out) {
    const std::uint64_t s = p.periods[0], l = p.periods[1];
    for (const auto& x : in) ensure(!x.empty() && x.size() >= l, "kvo: warm-up outside the series");
    const common::Slice h = in[0], lo = in[1], c = in[2], vol = in[3];
    double v[7] = {0.0, 0.0, 0.0, -2.0, (h[0] + lo[0]) + c[0], h[0], lo[0]};
    const double m[4] = {p.multipliers[0][0], p.multipliers[0][1], p.multipliers[1][0], p.multipliers[1][1]};
    common::Vec& sh = out[1];
    for (std::uint64_t i = 1; i < l; ++i) {
        const double vf = force(v, h[i], lo[i], c[i], vol[i]);
        if (i == 1) {
            v[0] = vf;
            v[1] = vf;
        } else {
            v[0] = ed::smooth(v[0], m[0], m[1], vf);
            v[1] = ed::smooth(v[1], m[2], m[3], vf);
        }
        if (!sh.empty() && i >= s) {
            ensure(i - s < sh.size(), "kvo: short EMA slot outside its output");
            sh[i - s] = v[0];
        }
    }
    return State{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<4>& inputs, common::OptionalOutputs sel) {
    return ed::continue_run<Shape>(*this, inputs, sel);
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto p = Shape::parse(options);
    if (!p || !Shape::valid(options)) return IndicatorError::InvalidOptions;
    if (auto st = common::validate_inputs(inputs, p->min_len); !st) return st.error();
    return ed::compute<Shape>(inputs, *p, sel);
}

math::MinLen min_data(std::span<const double> options) {
    ensure(options.size() >= option_count, "kvo: min_data needs the long period");
    return math::widen(math::to_period(options[1])) + 1;
}

}  // namespace kelvox::indicators::kvo
