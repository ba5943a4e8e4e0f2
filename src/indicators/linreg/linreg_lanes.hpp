// LINREG and TSF over N series or N periods at once on the lane runners.
// Each unit is seeded with the single-series warm-up sums; the steady state
// runs the lane step (linreg_simd::FitKernel), which fuses where the
// single-series step rounds twice: lanes agree with `indicator` to rounding,
// and bit for bit with each other at every width and on both paths.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "indicators/linreg/linreg.hpp"
#include "indicators/linreg/linreg_simd.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::linreg {

template <Main M>
struct FitDriver {
    static constexpr std::size_t inputs = 1;
    using State = FitState<M>;
    using Lane = linreg::State;
    using Options = linreg::Options;
    using Params = Options::Params;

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
        constexpr std::size_t outs = M == Main::Linreg ? 3 : 4;
        bool optional = false;
        for (std::size_t o = 1; o < outs; ++o) optional = optional || !b.output(0, o).empty();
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
        linreg_simd::FitKernel<W, M, Optional> k;
        for (std::size_t j = 0; j < W; ++j) {
            const std::uint64_t p = b.param(j).period;
            k.slide_over(j, b.input(j, 0).data() + 1, p - 1);
            k.main[j] = b.output(j, 0).data();
            const std::size_t first_optional = M == Main::Linreg ? 1 : 2;
            k.line[j] = M == Main::Tsf ? b.output_or_null(j, 1) : nullptr;
            k.slope[j] = b.output_or_null(j, first_optional);
            k.intercept[j] = b.output_or_null(j, first_optional + 1);
            k.bind(j, &b.lane(j), p);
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
