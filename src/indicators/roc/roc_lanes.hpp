// ROC over N series or N periods on the lane runners. ROC keeps no running
// value: an output needs only the value and the one `period` positions
// earlier, both inside the window the scheduler hands out (it repeats the
// `period` values before the first new one), so the lane state is a
// placeholder and the returned states are built from the series afterwards.
// Each lane runs the single-series loop over its own window, several
// positions at once; every value is the single-series value bit for bit.
#pragma once
#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "indicators/roc/roc.hpp"
#include "kernels/lag_window.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::roc {

struct RocDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = bool;
    using Params = lanes::PeriodParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{math::to_period(o[0])};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    // No running value to seed: the warm-up writes the values before the
    // unit's join point (see lag_window::join_point) with the single-series
    // loop, and the lanes continue from there.
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t count = x.size() - p.period;
        const std::size_t join = kernels::lag_window::join_point(p.period, x.size());
        lanes::Seed<Lane> s;
        s.outputs.emplace_back(count);
        s.outputs.emplace_back(sel.get(0) ? count : 0);
        double* mom = s.outputs[1].empty() ? nullptr : s.outputs[1].data();
        rates(x.data(), p.period, join - p.period, s.outputs[0].data(), mom);
        s.lookback = p.period;
        s.in_pos = join;
        s.out_pos = join - p.period;
        return s;
    }

    // Over series: each lane's loop over its own window in turn.
    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        for (std::size_t k = 0; k < W; ++k) {
            const std::size_t p = b.params[k]->period;
            ensure(b.inputs[k][0].size() == p + b.steps, "roc lanes: window does not span the step");
            const std::span<double> mom = b.outputs[k][1];
            rates(b.inputs[k][0].data(), p, b.steps, b.outputs[k][0].data(), mom.empty() ? nullptr : mom.data());
        }
    }

    // Positions per block: 16 KiB of the series, well inside the first-level
    // cache together with the older values the lanes pair them with.
    static constexpr std::size_t block = 2048;

    // Over option sets every lane reads the same new values (and older ones
    // nearby): the lanes take turns over blocks of positions, so each block
    // of the series comes from memory once and serves every lane from the
    // cache.
    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        std::array<const double*, W> x;
        std::array<double*, W> roc, mom;
        std::array<std::size_t, W> p;
        for (std::size_t k = 0; k < W; ++k) {
            p[k] = b.params[k]->period;
            ensure(b.inputs[k][0].size() == p[k] + b.steps, "roc lanes: window does not span the step");
            x[k] = b.inputs[k][0].data();
            roc[k] = b.outputs[k][0].data();
            mom[k] = b.outputs[k][1].empty() ? nullptr : b.outputs[k][1].data();
        }
        for (std::size_t from = 0; from < b.steps; from += block) {
            const std::size_t to = std::min(b.steps, from + block);
            for (std::size_t k = 0; k < W; ++k) rates(x[k] + from, p[k], to - from, roc[k] + from, mom[k] ? mom[k] + from : nullptr);
        }
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&&) {
        return IndicatorState::create(in[0], p.period);
    }
};

}  // namespace kelvox::indicators::roc

KELVOX_LANE_ENTRY_POINTS(roc, ::kelvox::indicators::roc::RocDriver)
