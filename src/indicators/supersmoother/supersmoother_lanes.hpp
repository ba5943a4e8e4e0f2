// The super smoother over N series or N periods at once on the lane runners.
// Each unit warms up with the single-series warm-up; the steady state runs
// as a chain kernel, every lane doing exactly the single-series step, so
// each unit gets the bits a single-series call gives.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/supersmoother/supersmoother.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::supersmoother {

namespace lp = kernels::lane_packs;

// One option set in working form.
struct Params {
    std::uint64_t period = 0;
    Multipliers multipliers{0.0, 0.0, 0.0};
};

// W lanes as a chain kernel. Lane k's window holds the last input the lane
// consumed, then the step's new values (Shared: one window for all lanes):
// the input term prev + x needs no chain and is formed along time.
template <std::size_t W, bool Shared>
struct SupersmootherKernel : lp::RunningValues<W, 2, 3> {  // value: y1, y2; factor: c2, c3, c1 * 0.5
    static constexpr std::size_t ins = 1, outs = 1;
    static constexpr std::size_t streams = Shared ? 1 : 2;
    const double* in[W];
    double* out[W];

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&s)[1]) const {
        const double* p = in[lane] + i;
        s[0] = pair_sum(lp::load<V>(p), lp::load<V>(p + 1));
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 2, 3>& c, const lp::Pack<V> (&s)[1], lp::Pack<V> (&y)[1]) const {
        const lp::Pack<V> v = supersmoother::step(c.value[0], c.value[1], s[0], c.factor[0], c.factor[1], c.factor[2]);
        c.value[1] = c.value[0];
        c.value[0] = v;
        y[0] = v;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        lp::store<V>(out[lane] + i, y[0]);
    }
};

// The lane description of the super smoother: the lane state is the running
// record; its prev_real is the last input of the window, set when the unit
// finishes.
struct SupersmootherDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = supersmoother::State;
    using Params = supersmoother::Params;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        const std::uint64_t p = math::to_period(o[0]);
        return Params{p, multipliers_for(p)};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    // A NaN period is refused like one below 1.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s;
        s.lane = warm_up(x, p.period, p.multipliers);
        s.lookback = 1;
        s.in_pos = p.period;
        s.outputs = common::allocate_outputs({x.size() - p.period});
        return s;
    }

    template <std::size_t W, bool Shared>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        SupersmootherKernel<W, Shared> k;
        for (std::size_t j = 0; j < W; ++j) {
            const auto& window = b.inputs[Shared ? 0 : j][0];
            ensure(window.size() == b.steps + 1 && b.outputs[j][0].size() == b.steps,
                   "supersmoother: lanes of unequal step");
            const Multipliers& m = b.params[j]->multipliers;
            k.in[j] = window.data();
            k.out[j] = b.outputs[j][0].data();
            k.value[0][j] = &b.lanes[j]->y1;
            k.value[1][j] = &b.lanes[j]->y2;
            k.factor[0][j] = m[0];
            k.factor[1][j] = m[1];
            k.factor[2][j] = m[2] * 0.5;
        }
        lp::run_chains<W>(k, b.steps);
    }
    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        run_kernel<W, false>(b);
    }
    // Every lane reads the same series, aligned by the scheduler.
    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        run_kernel<W, true>(b);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& lane) {
        lane.prev_real = in[0].back();
        return State{p.multipliers, lane};
    }
};

}  // namespace kelvox::indicators::supersmoother

KELVOX_LANE_ENTRY_POINTS(supersmoother, ::kelvox::indicators::supersmoother::SupersmootherDriver)
