// Absolute price oscillator: a short EMA minus a long EMA of one series,
// both seeded with the first value. n inputs give n - l + 1 values, the
// first at position l - 1 (l the truncated long period); the optional
// short_ema starts at position s, long_ema with apo.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "kernels/ema_difference.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::apo {

namespace ed = kernels::ema_difference;

// short >= 1, long > short, and the truncated periods apart (equal ones
// would start apo before its first short-EMA slot); NaN fails. The shortest
// series is the truncated long period.
struct Options : ed::ShortLong<0> {
    static bool valid(std::span<const double> o) {
        return ShortLong::valid(o) && math::to_period(o[0]) != math::to_period(o[1]);
    }
};

using State = ed::TwoEmas;

// APO in the shape of the EMA-difference oscillators.
struct Shape {
    static constexpr std::size_t ins = 1, values = 2, pairs = 2, tops = 1;
    static constexpr bool state_first = false, ordered = true, apart = true;
    using State = apo::State;
    using Options = apo::Options;
    using Params = Options::Params;

    static std::array<double*, values> fields(State& s) { return {&s.short_ema, &s.long_ema}; }

    template <class D>
    static void step(D (&v)[values], const D (&m)[4], const D (&x)[1], D (&top)[1]) {
        ed::two_emas(v, m, x[0]);
        top[0] = v[0] - v[1];
    }

    static std::uint64_t start(const Params& p) { return p.periods[1] - 1; }
    static std::array<std::uint64_t, 3> firsts(const Params& p) {
        return {p.periods[1] - 1, p.periods[0], p.periods[1] - 1};
    }
    // Both EMAs from x[0], stepped over positions 1 .. l - 2.
    static State init_state(const common::Inputs<1>& in, const Params& p, common::Outputs& out) {
        return ed::warm_up_two<Shape>(in[0], p, p.periods[1] - 1, out);
    }
};

using IndicatorState = ed::IndicatorState<Shape>;

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::apo
