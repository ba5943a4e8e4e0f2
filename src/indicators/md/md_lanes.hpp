// MD over N series or N periods at once on the lane runners.
//
// N series: the lanes transpose each batch's windows once and then run every
// term of the deviation pass as one lane operation. Unlike the single-series
// path, each window's deviation is the plain left-to-right sum and every value
// is floored at the double epsilon (a NaN deviation gives the floor); states
// continue with the single-series rules.
//
// N periods: the single-series computation once per option set, in set order,
// so every set gets exactly its single-series results and errors.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/internal_error.hpp"
#include "indicators/md/md.hpp"
#include "lanes/runner.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::md {

inline constexpr double lane_floor = 2.220446049250313e-16;

// Each window's deviation is one left-to-right chain of p additions; four
// consecutive windows are summed side by side so that their independent
// chains overlap (each chain keeps its own order, so the bits do not change).
template <std::size_t W, bool WithSma>
[[gnu::noinline]] math::LaneVector<W> lanes_walk(const math::LaneVector<W>* win, std::size_t p, std::size_t steps,
                                                 math::LaneVector<W> sum, const math::LaneVector<W>& m,
                                                 const std::array<double*, W>& md_out,
                                                 const std::array<double*, W>& sma_out) {
    using V = math::LaneVector<W>;
    constexpr std::size_t G = 4;
    const V floor_v(lane_floor);
    std::size_t i = 0;
    for (; i < steps; i += G) {
        const std::size_t g = steps - i < G ? steps - i : G;
        std::array<V, G> mean, dev;
        for (std::size_t j = 0; j < g; ++j) {
            sum = sum + (win[p + i + j] - win[i + j]);
            mean[j] = sum * m;
            dev[j] = V(0.0);
        }
        if (g == G) {
            for (std::size_t k = 1; k <= p; ++k)
                for (std::size_t j = 0; j < G; ++j) dev[j] = dev[j] + math::abs(win[i + j + k] - mean[j]);
        } else {
            for (std::size_t j = 0; j < g; ++j)
                for (std::size_t k = 1; k <= p; ++k) dev[j] = dev[j] + math::abs(win[i + j + k] - mean[j]);
        }
        for (std::size_t j = 0; j < g; ++j) {
            const V v = math::max_num(dev[j] * m, floor_v);
            for (std::size_t k = 0; k < W; ++k) {
                md_out[k][i + j] = v[k];
                if constexpr (WithSma) sma_out[k][i + j] = mean[j][k];
            }
        }
    }
    return sum;
}

struct LaneParams {
    std::uint64_t period = 0;
    double multiplier = 0.0;  // 1 / period
};

// The lane description of MD: the lane state is the running window sum.
// Outputs per unit: [md, sma], sma empty unless optional output 0 is selected.
struct MdDriver {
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
    // A NaN period is refused like one below 1.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        double sum = 0.0;
        for (std::size_t j = 0; j < p.period; ++j) sum = sum + x[j];
        lanes::Seed<Lane> s;
        s.lane = sum;
        s.lookback = p.period;
        s.in_pos = p.period;
        s.outputs.emplace_back(x.size() - p.period);
        s.outputs.emplace_back(sel.get(0) ? x.size() - p.period : 0);
        return s;
    }

    // All lanes share one period; each batch's windows are transposed once
    // into lane vectors.
    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        ensure(b.outputs[0].size() > 1, "md: sma window missing");
        const bool with_sma = !b.outputs[0][1].empty();
        const std::size_t p = b.params[0]->period;
        const std::size_t c = b.inputs[0][0].size();
        const std::size_t steps = c > p ? c - p : 0;
        std::vector<math::LaneVector<W>> win(c);
        std::array<double*, W> md_out, sma_out;
        math::LaneVector<W> sum;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(b.inputs[k][0].size() == c && b.outputs[k][0].size() >= steps, "md: lane windows disagree");
            const double* x = b.inputs[k][0].data();
            for (std::size_t j = 0; j < c; ++j) win[j][k] = x[j];
            md_out[k] = b.outputs[k][0].data();
            sma_out[k] = b.outputs[k][1].data();
            sum[k] = *b.lanes[k];
        }
        const math::LaneVector<W> m(b.params[0]->multiplier);
        sum = with_sma ? lanes_walk<W, true>(win.data(), p, steps, sum, m, md_out, sma_out)
                       : lanes_walk<W, false>(win.data(), p, steps, sum, m, md_out, sma_out);
        for (std::size_t k = 0; k < W; ++k) *b.lanes[k] = sum[k];
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& sum) {
        return IndicatorState::create(in[0], p.period, sum, p.multiplier);
    }

    static Result<std::pair<common::Outputs, State>> single_options(const common::Inputs<1>& in,
                                                                    std::span<const double> options,
                                                                    common::OptionalOutputs sel) {
        return indicator(in, options, sel);
    }
};

}  // namespace kelvox::indicators::md

KELVOX_LANE_ENTRY_POINTS(md, ::kelvox::indicators::md::MdDriver)
