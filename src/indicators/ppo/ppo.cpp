/*
 * Implements PPO on the EMA-difference kernel. indicator parses and checks the options and the
 * length of the series, then hands them to ed::compute. batch_indicator continues a saved state
 * through ed::continue_run. init_state seeds both EMAs for the run.
 */
#include "indicators/ppo/ppo.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::ppo {

// Gives nothing when fewer than option_count values arrive. Otherwise it truncates both periods
// and builds each EMA's multipliers. The series must have one bar more than the long period:
// periods 12 and 26 need 27 bars.
std::optional<Shape::Params> Shape::parse(std::span<const double> o) {
    if (o.size() < option_count) return std::nullopt;
    Params p;
    p.periods = {math::to_period(o[0]), math::to_period(o[1]), 0};
    p.multipliers = {ed::multipliers(p.periods[0]), ed::multipliers(p.periods[1])};
    p.min_len = math::sat_add(p.periods[1], 1);
    return p;
}

// Both EMAs from x[0], stepped over positions 1 .. l - 1; the short EMA of
// positions s .. l - 1 goes to its first slots.
State Shape::init_state(const common::Inputs<1>& in, const Params& p, common::Outputs& out) {
    const common::Slice x = in[0];
    const std::uint64_t s = p.periods[0], l = p.periods[1];
    // The loop reads up to x[l - 1], and position l gives the first ppo value, so the series needs
    // at least l + 1 values.
    ensure(!x.empty() && x.size() > l, "ppo: warm-up outside the series");
    double v[2] = {x[0], x[0]};
    const double m[4] = {p.multipliers[0][0], p.multipliers[0][1], p.multipliers[1][0], p.multipliers[1][1]};
    common::Vec& sh = out[1];
    for (std::uint64_t i = 1; i < l; ++i) {
        ema_step(v, m, x[i]);
        // An unselected short_ema output arrives empty and is skipped. Slot i - s holds position
        // i: with s = 12 and l = 26, slots 0..13 receive positions 12..25.
        if (!sh.empty() && i >= s) {
            ensure(i - s < sh.size(), "ppo: short EMA slot outside its output");
            sh[i - s] = v[0];
        }
    }
    return State{v[0], v[1]};
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    return ed::continue_run<Shape>(*this, inputs, sel);
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto p = Shape::parse(options);
    // Short-circuiting means valid runs only after parse has found enough option values.
    if (!p || !Shape::valid(options)) return IndicatorError::InvalidOptions;
    if (inputs[0].size() < p->min_len) return IndicatorError::NotEnoughData;
    return ed::compute<Shape>(inputs, *p, sel);
}

math::MinLen min_data(std::span<const double> options) {
    ensure(options.size() >= option_count, "ppo: min_data needs the long period");
    // The same count as parse's min_len, the truncated long period plus one, computed in the
    // MinLen type.
    return math::widen(math::to_period(options[1])) + 1;
}

}  // namespace kelvox::indicators::ppo
