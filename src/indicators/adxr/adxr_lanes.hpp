// ADXR over N series or N periods at once on the lane runners: ADX's lane
// kernel, each lane's ADX values also written into a history row whose head
// holds the lane's ring, oldest first, so that the value of p - 1 steps back
// is read along time like any input. The batch runs in chunks that bound the
// rows; after each the last p - 1 values move to the head. At the end each
// ring is written back in the slot layout a single series leaves, so the
// returned states are those of single-series calls.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "core/internal_error.hpp"
#include "indicators/adx/adx_lanes.hpp"
#include "indicators/adxr/adxr.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::adxr {

// Steps per chunk, at least: with at least p - 1 as well, moving a row's
// head costs less than the chunk's steps.
inline constexpr std::size_t chunk_steps = 4096;

struct AdxrDriver : lanes::SpecFacts<3, adxr::IndicatorState, adxr::Options> {
    using Lane = adxr::State;

    // The warm-up: the record after bar 3p - 4, its ring full. The optional
    // outputs get their leading values here.
    static lanes::Seed<Lane> seed(const common::Inputs<3>& in, const Params& p, common::OptionalOutputs sel) {
        const std::size_t n = in[0].size();
        const std::uint64_t q = p.period;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({n - 3 * q + 3}, sel, {n - 2 * q + 1, n - q, n - q, n - 1});
        const auto ptr = [&](std::size_t o) { return s.outputs[o].empty() ? nullptr : s.outputs[o].data(); };
        s.lane = adxr::State::init_state(in[0], in[1], in[2], q,
                                         adxr::Targets{nullptr, ptr(1), ptr(2), ptr(3), ptr(4)},
                                         s.outputs[4].size());
        s.in_pos = 3 * q - 3;
        s.out_shift[1] = static_cast<std::int64_t>(q - 2);
        s.out_shift[2] = s.out_shift[3] = static_cast<std::int64_t>(2 * q - 3);
        s.out_shift[4] = static_cast<std::int64_t>(3 * q - 4);
        return s;
    }

    template <bool Shared, bool Optional, std::size_t W>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        using Out = adx::SmoothOut<W, true, Optional>;
        const std::size_t steps = b.steps;
        const dm::Bars<W> bars = dm::bars_of<Shared>(b, 3);
        double* slot[5][W];
        std::size_t cap[W];
        std::size_t chunk = chunk_steps;
        for (std::size_t j = 0; j < W; ++j) {
            ensure(b.lane(j).usable(), "adxr lanes: a ring the step cannot use");
            for (std::size_t o = 0; o < 5; ++o) slot[o][j] = adx::same_selection(b, j, o);
            cap[j] = b.lane(j).buffer.capacity;
            chunk = std::max(chunk, cap[j]);
        }
        // Each lane's ADX history: its ring oldest first, then a chunk's ADX.
        std::vector<common::Vec> hist(W);
        for (std::size_t j = 0; j < W; ++j) {
            const adxr::Ring& ring = b.lane(j).buffer;
            hist[j].resize(cap[j] + std::min(chunk, steps));
            for (std::size_t t = 0; t < cap[j]; ++t) hist[j][t] = ring.vals[(ring.index + t) % cap[j]];
        }
        for (std::size_t c0 = 0; c0 < steps; c0 += chunk) {
            const std::size_t len = std::min(chunk, steps - c0);
            dm::Kernel<W, Out, Shared> k{};
            dm::Prev prev[W];
            for (std::size_t j = 0; j < W; ++j) {
                k.bars.high[j] = bars.high[j] + c0;
                k.bars.low[j] = bars.low[j] + c0;
                k.bars.close[j] = bars.close[j] + c0;
                for (std::size_t o = 0; o < 5; ++o) k.out.at[o][j] = slot[o][j] ? slot[o][j] + c0 : nullptr;
                k.out.at[Out::hist_new][j] = hist[j].data() + cap[j];
                k.out.at[Out::hist_old][j] = hist[j].data();
                prev[j] = adx::bind(k, j, b.lane(j).adx_state, b.param(j).period);
                if (c0 > 0) prev[j] = dm::Prev{bars.high[j][c0 - 1], bars.low[j][c0 - 1], bars.close[j][c0 - 1]};
            }
            dm::run_lanes(k, prev, len);
            for (std::size_t j = 0; j < W; ++j)
                std::memmove(hist[j].data(), hist[j].data() + len, cap[j] * sizeof(double));
        }
        if (steps == 0) return;
        for (std::size_t j = 0; j < W; ++j) {
            adxr::State& st = b.lane(j);
            adx::set_prev(st.adx_state, bars, j, steps);
            // The slots a single series would leave: `steps` pushes on from
            // the ring's index, the last cap of them in place.
            adxr::Ring& ring = st.buffer;
            const std::size_t index = (ring.index + steps % cap[j]) % cap[j];
            for (std::size_t t = 0; t < cap[j]; ++t) ring.vals[(index + t) % cap[j]] = hist[j][t];
            ring.index = index;
            ring.prev_idx = index == 0 ? cap[j] - 1 : index - 1;
        }
    }
    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        bool optional = false;
        for (std::size_t o = 1; o < 5; ++o) optional |= b.any_output(o);
        lanes::on_flag(optional, [&]<bool On>() { run_kernel<Shared, On>(b); });
    }
    static State finish(const common::Inputs<3>&, const Params& p, Lane&& lane) {
        return State{std::move(lane), atr::multipliers_for(p.period)};
    }
};

}  // namespace kelvox::indicators::adxr

KELVOX_LANE_ENTRY_POINTS(adxr, ::kelvox::indicators::adxr::AdxrDriver)
