/*
 * Directional movement sums for one series. The seed adds the raw up and down moves of bars 1 .. p
 * - 1. After that, each bar multiplies both sums by m, adds its moves, and writes the new sums as
 * the plus and minus outputs. indicator runs the seed and then advance over bars p .. n - 1;
 * batch_indicator continues a stored state over new bars.
 */
#include "indicators/dm/dm.hpp"

#include <algorithm>

#include "core/internal_error.hpp"

namespace kelvox::indicators::dm {

State State::init_state(common::Slice high, common::Slice low, std::uint64_t period) {
    // Bar 0 is read unconditionally, so seeding needs at least one bar in each input.
    ensure(!high.empty() && !low.empty(), "index out of range: dm seed without bars");
    // The sums start at zero: bar 0 has no previous bar and so no move, and it only supplies the
    // previous high and low.
    State s{0.0, 0.0, high[0], low[0]};
    // The loop is clipped to the shorter input. For example, period 14 with 10 bars sums the moves
    // of bars 1..9.
    const std::uint64_t bars = std::min<std::uint64_t>({period, high.size(), low.size()});
    for (std::uint64_t i = 1; i < bars; ++i) {
        const Moves mv = moves(high[i], low[i], s.prev_high, s.prev_low);
        s.dmup += mv.up;
        s.dmdown += mv.down;
        s.prev_high = high[i];
        s.prev_low = low[i];
    }
    return s;
}

namespace {
// A leaf, so the two sums stay in registers across the loop: side by side in
// one pair, updated by one packed fused multiply-add per bar.
[[gnu::noinline]] State advance_bars(const double* high, const double* low, std::size_t count, State st, double m,
                                     double* plus, double* minus) {
    namespace lp = kernels::lane_packs;
    lp::Pack<2> sums{st.dmup, st.dmdown};
    const lp::Pack<2> mm = lp::broadcast<2>(m);
    double ph = st.prev_high, pl = st.prev_low;
    for (std::size_t i = 0; i < count; ++i) {
        // Both sums advance in one packed fused multiply-add, sums * m + moves, with a single
        // rounding per lane.
        sums = lp::fma(sums, mm, move_pair(high[i], low[i], ph, pl));
        ph = high[i];
        pl = low[i];
        plus[i] = sums[0];
        minus[i] = sums[1];
    }
    return State{sums[0], sums[1], ph, pl};
}
}  // namespace

State advance(const double* high, const double* low, std::size_t count, State st, double m, double* plus,
              double* minus) {
    // No bars returns the state as given, without entering the loop.
    if (count == 0) return st;
    return advance_bars(high, low, count, st, m, plus, minus);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs) {
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t k = inputs[0].size();
    // Optional outputs are ignored, so each continuation returns exactly the two sum lines, k
    // values each.
    common::Outputs outputs = common::allocate_outputs({k, k});
    state = advance(inputs[0].data(), inputs[1].data(), k, state, multiplier, outputs[0].data(), outputs[1].data());
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;

    const common::Slice high = inputs[0], low = inputs[1];
    const std::size_t n = high.size();
    // There are n - p values, and the first belongs to bar p. For example, n = 20 and p = 14 give
    // 6.
    common::Outputs outputs = common::allocate_outputs({n - p, n - p});
    IndicatorState s{State::init_state(high, low, p), multiplier_for(p)};
    // Stepping starts at bar p because the seed covered bars 0 .. p - 1.
    s.state = advance(high.data() + p, low.data() + p, n - p, s.state, s.multiplier, outputs[0].data(),
                      outputs[1].data());
    return std::pair{std::move(outputs), std::move(s)};
}

}  // namespace kelvox::indicators::dm
