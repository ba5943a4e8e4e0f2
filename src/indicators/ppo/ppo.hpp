// Percentage price oscillator: the short EMA minus the long EMA of one
// series as a percentage of the long EMA, both seeded with the first value.
// n inputs give n - l values, the first at position l (l the truncated long
// period); the optional short_ema starts at position s, long_ema with ppo.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "kernels/ema_difference.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::ppo {

namespace ed = kernels::ema_difference;
namespace lp = kernels::lane_packs;

// The floor of the divisor: a long EMA at or below it (or NaN) divides by it.
inline constexpr double epsilon = 2.220446049250313e-16;

// short >= 1 and long > short (NaN fails); the shortest series is the
// truncated long period plus one.
struct Options : ed::ShortLong<1> {};

using State = ed::TwoEmas;

// A restored long EMA's alpha is at most the short one's (periods that
// truncate alike share one).
struct Shape {
    static constexpr std::size_t ins = 1, values = 2, pairs = 2, tops = 1;
    static constexpr bool state_first = false, ordered = true;
    using State = ppo::State;
    using Options = ppo::Options;
    using Params = Options::Params;

    static std::array<double*, values> fields(State& s) { return {&s.short_ema, &s.long_ema}; }

    // The chain hands out (short - long) * 100 and the long EMA; the value
    // is their quotient by maxNum(long, epsilon), taken off the chain.
    static constexpr std::size_t carried = 2;
    template <class D>
    static void step(D (&v)[values], const D (&m)[4], const D (&x)[1], D (&c)[2]) {
        ed::two_emas(v, m, x[0]);
        c[0] = (v[0] - v[1]) * lp::splat<D>(100.0);
        c[1] = v[1];
    }
    template <class D>
    static void along(const D (&c)[2], D (&top)[1]) {
        top[0] = c[0] / lp::max_or_second(c[1], lp::splat<D>(epsilon));
    }

    static std::uint64_t start(const Params& p) { return p.periods[1]; }
    static std::array<std::uint64_t, 3> firsts(const Params& p) { return {p.periods[1], p.periods[0], p.periods[1]}; }
    // Both EMAs from x[0], stepped over positions 1 .. l - 1.
    static State init_state(const common::Inputs<1>& in, const Params& p, common::Outputs& out) {
        return ed::warm_up_two<Shape>(in[0], p, p.periods[1], out);
    }
};

using IndicatorState = ed::IndicatorState<Shape>;

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::ppo
