// LINREG and TSF over N series or N periods at once on the lane runners.
// Each unit is seeded with the single-series warm-up sums; the steady state
// runs the lane step (linreg_simd::FitKernel), which fuses where the
// single-series step rounds twice: lanes agree with `indicator` to rounding,
// and bit for bit with each other at every width and on both paths.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/linreg/linreg.hpp"
#include "indicators/linreg/linreg_simd.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::linreg {

template <Main M>
struct FitDriver {
    static constexpr std::size_t inputs = 1;
    using State = FitState<M>;
    using Lane = linreg::State;
    using Params = lanes::PeriodParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{math::to_period(o[0])};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    // A NaN period is refused like one below 1.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    // The lanes take input p on, with the p values before it as history
    // (input 0 among them, never read).
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s;
        s.lane = Lane::seed(x.data() + 1, p.period);
        s.lookback = p.period;
        s.in_pos = p.period;
        Sinks unused;
        s.outputs = fit_outputs(M, x.size() - p.period, sel, unused);
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        bool optional = false;
        for (std::size_t o = 1; o < b.outputs[0].size(); ++o) optional = optional || !b.outputs[0][o].empty();
        if (optional)
            run_fits<W, true>(b);
        else
            run_fits<W, false>(b);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& st) {
        return State::create(st, in[0], p.period);
    }

private:
    template <std::size_t W, bool Optional>
    static void run_fits(const lanes::Batch<W, Lane, Params>& b) {
        constexpr std::size_t outs = M == Main::Linreg ? 3 : 4;
        linreg_simd::FitKernel<W, M, Optional> k;
        for (std::size_t j = 0; j < W; ++j) {
            const std::uint64_t p = b.params[j]->period;
            ensure(p >= 1 && b.outputs[j].size() == outs, "linreg: lane without its period or outputs");
            const auto& w = b.inputs[j][0];
            ensure(w.size() == p + b.steps, "linreg: lanes of unequal step");
            k.slide_over(j, w.data() + 1, p - 1);
            auto out = [&](std::size_t o) -> double* {
                if (b.outputs[j][o].empty()) return nullptr;
                ensure(b.outputs[j][o].size() == b.steps, "linreg: lanes of unequal step");
                return b.outputs[j][o].data();
            };
            k.main[j] = out(0);
            ensure(k.main[j] != nullptr || b.steps == 0, "linreg: lane without its main output");
            const std::size_t first_optional = M == Main::Linreg ? 1 : 2;
            k.line[j] = M == Main::Tsf ? out(1) : nullptr;
            k.slope[j] = out(first_optional);
            k.intercept[j] = out(first_optional + 1);
            k.bind(j, b.lanes[j], p);
        }
        // With optional outputs each lane writes up to four arrays: two lanes
        // per pack keep a pass's streams fewer (measured faster at 1e6 steps).
        namespace lp = kernels::lane_packs;
        lp::run_chains<W, Optional ? 2 : lp::block_width>(k, b.steps);
    }
};

using LinregDriver = FitDriver<Main::Linreg>;

}  // namespace kelvox::indicators::linreg

KELVOX_LANE_ENTRY_POINTS(linreg, ::kelvox::indicators::linreg::LinregDriver)
