// The stochastic oscillator over N series or N option sets. No lanes: each
// unit runs the single-series computation (its rolling extrema are searched
// again now and then, which lanes would turn into frequent vector-wide
// searches), so each unit gets exactly what `indicator` gives. The runner
// checks the lengths (against S + 1 from the truncated periods) first and
// the periods after, as the multi-series paths specify.
#pragma once
#include <optional>
#include <span>

#include "indicators/stoch/stoch.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::stoch {

struct StochDriver {
    static constexpr std::size_t inputs = 3;
    using State = IndicatorState;
    using Lane = stoch::State;
    using Params = Periods;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.size() < option_count) return std::nullopt;
        return periods_of(o);
    }
    static std::uint64_t min_len(const Params& p) { return p.min_len(); }
    // k_period, k_slow, d_period in turn; NaN fails, on every path.
    static bool valid(std::span<const double> o) { return periods_valid(o); }

    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs) {
        return compute(in, p);
    }
};

}  // namespace kelvox::indicators::stoch

KELVOX_LANE_ENTRY_POINTS(stoch, ::kelvox::indicators::stoch::StochDriver)
