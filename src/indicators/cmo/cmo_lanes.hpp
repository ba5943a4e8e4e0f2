// CMO over N series or N periods at once on the lane runners. Each unit is
// seeded with the single-series sums (the series of a multi-asset run all at
// once, in lanes); each window then carries the period + 1 values in front of
// the step's new values, from which the kernel forms the entering and the
// leaving change. Every lane performs the single-series step, so each unit
// gets the bits and the final state of a single-series call.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "indicators/cmo/cmo.hpp"
#include "indicators/cmo/cmo_simd.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::cmo {

struct CmoDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = cmo::State;
    using Params = lanes::PeriodParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{math::to_period(o[0])};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 2); }
    // NaN fails, on every path.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        return unit(in[0], p, Lane::init_state(in[0], p.period));
    }

    template <std::size_t N>
    static std::array<lanes::Seed<Lane>, N> seed_assets(const std::array<common::Inputs<1>, N>& assets,
                                                        const Params& p, common::OptionalOutputs) {
        std::array<common::Slice, N> series;
        for (std::size_t k = 0; k < N; ++k) series[k] = assets[k][0];
        const auto sums = cmo_simd::SimdState<N>::init_state(series, p.period);
        std::array<lanes::Seed<Lane>, N> seeds;
        for (std::size_t k = 0; k < N; ++k) seeds[k] = unit(series[k], p, sums.lane(k));
        return seeds;
    }

    // Lane k's window w holds period_k + 1 history values, then the step's
    // new values: the entering change is read from w + period_k, the leaving
    // one from w. The same kernel serves both paths (one period or one each).
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        std::array<const double*, W> w;
        for (std::size_t k = 0; k < W; ++k) {
            const std::uint64_t p = b.params[k]->period;
            ensure(b.inputs[k][0].size() == p + 1 + b.steps, "cmo: window does not match the period");
            w[k] = b.inputs[k][0].data();
        }
        if constexpr (W == 1) {
            advance(w[0], b.outputs[0][0].data(), b.steps, b.params[0]->period, *b.lanes[0]);
        } else {
            cmo_simd::CmoKernel<W> k;
            for (std::size_t j = 0; j < W; ++j)
                k.set_lane(j, *b.lanes[j], w[j], b.params[j]->period, b.outputs[j][0].data());
            kernels::lane_packs::run_chains<W>(k, b.steps);
        }
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& s) {
        return IndicatorState::create(in[0], p.period, s);
    }

private:
    static lanes::Seed<Lane> unit(common::Slice x, const Params& p, const Lane& seed) {
        lanes::Seed<Lane> s;
        s.lane = seed;
        s.lookback = p.period + 1;
        s.in_pos = p.period + 1;
        s.outputs.emplace_back(x.size() - p.period - 1);
        return s;
    }
};

}  // namespace kelvox::indicators::cmo

KELVOX_LANE_ENTRY_POINTS(cmo, ::kelvox::indicators::cmo::CmoDriver)
