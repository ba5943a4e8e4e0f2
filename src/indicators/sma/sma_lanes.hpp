// SMA over N series or N periods at once on the lane runners. Each unit is
// seeded with the single-series warm-up sum; the steady state runs in lanes,
// every lane doing exactly the single-series step, so each unit gets the bits
// a single-series call gives.
#pragma once
#include <array>
#include <optional>
#include <span>

#include "indicators/sma/sma.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::sma {

// W running sums advanced together: every lane does the single-series step
// (difference first, then the add, then the scale) in the same order. The
// lanes' windows are separate arrays, so the sums are independent chains kept
// in registers rather than a packed vector that would need a transpose per
// value. Groups of four chains hide the add latency while keeping the number
// of memory streams in flight small enough for the prefetchers. A leaf
// function, so the sums never have to survive a call.
template <std::size_t G>
[[gnu::noinline]] void chains_step(const double* const* enter, const double* const* leave, double* const* out,
                                   double* sum, const double* m, std::size_t steps) {
    std::array<double, G> s;
    for (std::size_t k = 0; k < G; ++k) s[k] = sum[k];
    for (std::size_t i = 0; i < steps; ++i) {
        for (std::size_t k = 0; k < G; ++k) {
            s[k] = s[k] + (enter[k][i] - leave[k][i]);
            out[k][i] = m[k] * s[k];
        }
    }
    for (std::size_t k = 0; k < G; ++k) sum[k] = s[k];
}

struct LaneParams {
    std::uint64_t period = 0;
    double multiplier = 0.0;
};

// The lane description of SMA: the lane state is the running sum.
struct SmaDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = double;
    using Params = LaneParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        const std::uint64_t p = math::to_period(o[0]);
        return Params{p, p ? 1.0 / static_cast<double>(p) : 0.0};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        double sum = 0.0;
        for (std::size_t j = 0; j < p.period; ++j) sum += x[j];
        lanes::Seed<Lane> s;
        s.lane = sum;
        s.lookback = p.period;
        s.in_pos = p.period;
        s.outputs.emplace_back(x.size() - p.period);
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        std::array<const double*, W> enter, leave;
        std::array<double*, W> out;
        std::array<double, W> sum, m;
        for (std::size_t k = 0; k < W; ++k) {
            leave[k] = b.inputs[k][0].data();
            enter[k] = leave[k] + b.params[k]->period;
            out[k] = b.outputs[k][0].data();
            sum[k] = *b.lanes[k];
            m[k] = b.params[k]->multiplier;
        }
        constexpr std::size_t G = W < 4 ? W : 4;
        for (std::size_t k = 0; k < W; k += G)
            chains_step<G>(enter.data() + k, leave.data() + k, out.data() + k, sum.data() + k, m.data() + k, b.steps);
        for (std::size_t k = 0; k < W; ++k) *b.lanes[k] = sum[k];
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& sum) {
        return IndicatorState::create(in[0], p.period, sum, p.multiplier);
    }
};

}  // namespace kelvox::indicators::sma

KELVOX_LANE_ENTRY_POINTS(sma, ::kelvox::indicators::sma::SmaDriver)
