// MD over N series or N periods at once on the lane runners.
//
// N series: the lanes put their windows side by side, chunk by chunk, and run
// every term of the deviation pass as one lane operation. Unlike the
// single-series path, each window's deviation is the plain left-to-right sum
// and every value is floored at the double epsilon (a NaN deviation gives the
// floor); states continue with the single-series rules.
//
// N periods: the single-series computation once per option set, in set order,
// so every set gets exactly its single-series results and errors.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/internal_error.hpp"
#include "indicators/md/md.hpp"
#include "kernels/packs.hpp"
#include "kernels/window_seed.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::md {

inline constexpr double lane_floor = 2.220446049250313e-16;

namespace lanes_detail {

namespace lp = kernels::lane_packs;

// out[t * V + k] = rows[k][from + t] for t < count: V series side by side.
template <std::size_t V>
inline void interleave(const double* const* rows, std::size_t from, std::size_t count, double* out) {
    std::size_t t = 0;
    if constexpr (V > 1) {
        for (; t + V <= count; t += V) {
            lp::Pack<V> block[V];
            const double* at[V];
            for (std::size_t k = 0; k < V; ++k) at[k] = rows[k] + from;
            lp::load_block(at, t, block);
            for (std::size_t j = 0; j < V; ++j) lp::store<V>(out + (t + j) * V, block[j]);
        }
    }
    for (; t < count; ++t)
        for (std::size_t k = 0; k < V; ++k) out[t * V + k] = rows[k][from + t];
}

// V lanes over n windows of p values: win holds the lanes' values side by
// side (value t of lane k at win[t * V + k], t < p + n), window i being
// values i + 1 .. i + p. The running sums slide into the means first; then
// the deviations of blocks of windows are summed side by side, each window
// its own left-to-right chain of p additions (so blocks change no bits), and
// the results are transposed back to the lanes' rows. `mean` is scratch for
// n * V values.
template <std::size_t V, bool WithSma>
[[gnu::noinline]] void deviation_blocks(const double* win, std::size_t p, std::size_t n, double* sum, double m,
                                        double* const* md_rows, double* const* sma_rows, double* mean) {
    using T = lp::Pack<V>;
    // Four windows at a time: enough chains to hide the add latency, few
    // enough that the sums and means stay in registers.
    constexpr std::size_t B = 4;
    static_assert(V == 1 || B % V == 0);
    double* md[V];
    double* sma[V];
    for (std::size_t k = 0; k < V; ++k) {
        md[k] = md_rows[k];
        sma[k] = sma_rows[k];
    }
    const T mv = lp::broadcast<V>(m), floor_v = lp::broadcast<V>(lane_floor);
    T s = lp::load<V>(sum);
    for (std::size_t t = 0; t < n; ++t) {
        s = lp::add_first(s, lp::load<V>(win + (p + t) * V) - lp::load<V>(win + t * V));
        lp::store<V>(mean + t * V, s * mv);
    }
    lp::store<V>(sum, s);
    // The floored deviations of `count` windows from window i on (window
    // i + j, value q: win[(i + j + q) * V]), each sum starting at zero.
    auto sums = [&]<std::size_t count>(std::size_t i, T* acc, const T* mu) {
        for (std::size_t j = 0; j < count; ++j) acc[j] = lp::broadcast<V>(0.0);
        for (std::size_t q = 1; q <= p; ++q) {
            const double* at = win + (i + q) * V;
            for (std::size_t j = 0; j < count; ++j) acc[j] = acc[j] + lp::abs(lp::load<V>(at + j * V) - mu[j]);
        }
        for (std::size_t j = 0; j < count; ++j) acc[j] = lp::max_or_second(acc[j] * mv, floor_v);
    };
    std::size_t i = 0;
    for (; i + B <= n; i += B) {
        T mu[B], acc[B];
        for (std::size_t j = 0; j < B; ++j) mu[j] = lp::load<V>(mean + (i + j) * V);
        sums.template operator()<B>(i, acc, mu);
        if constexpr (V > 1) {
            for (std::size_t u = 0; u < B; u += V) {
                T o[V], e[V];
                for (std::size_t j = 0; j < V; ++j) {
                    o[j] = acc[u + j];
                    e[j] = mu[u + j];
                }
                lp::store_block(md, i + u, o);
                if constexpr (WithSma) lp::store_block(sma, i + u, e);
            }
        } else {
            for (std::size_t j = 0; j < B; ++j) {
                md[0][i + j] = acc[j];
                if constexpr (WithSma) sma[0][i + j] = mu[j];
            }
        }
    }
    for (; i < n; ++i) {
        T mu[1], acc[1];
        mu[0] = lp::load<V>(mean + i * V);
        sums.template operator()<1>(i, acc, mu);
        double o[V], e[V];
        lp::store<V>(o, acc[0]);
        lp::store<V>(e, mu[0]);
        for (std::size_t k = 0; k < V; ++k) {
            md[k][i] = o[k];
            if constexpr (WithSma) sma[k][i] = e[k];
        }
    }
}

}  // namespace lanes_detail

// The lane description of MD: the lane state is the running window sum.
// Outputs per unit: [md, sma], sma empty unless optional output 0 is selected.
struct MdDriver : lanes::SpecFacts<1, IndicatorState, md::Options> {
    using Lane = double;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t count = x.size() - p.period;
        return kernels::window_seed::summed(x, p.period, common::allocate_outputs({count}, sel, {count}));
    }

    // All lanes share one period. Groups of lanes go through the batch in
    // chunks of windows: the chunk's values side by side, then the window
    // sums in lane packs.
    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        constexpr std::size_t V = W < kernels::lane_packs::block_width ? W : kernels::lane_packs::block_width;
        constexpr std::size_t chunk = 256;
        const bool with_sma = !b.output(0, 1).empty();
        const std::size_t p = b.param(0).period;
        const std::size_t steps = b.steps;
        const double m = multiplier_for(p);
        std::array<const double*, W> x;
        std::array<double*, W> md_out, sma_out;
        std::array<double, W> sum;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(b.param(k).period == p, "md: lanes of another period");
            x[k] = b.input(k, 0).data();
            md_out[k] = b.output(k, 0).data();
            sma_out[k] = with_sma ? b.output_or_null(k, 1) : nullptr;
            ensure(!with_sma || sma_out[k] != nullptr, "md: sma window missing");
            sum[k] = b.lane(k);
        }
        const std::size_t span = p + (steps < chunk ? steps : chunk);
        std::vector<double> win(span * V), mean(chunk * V);
        for (std::size_t g = 0; g < W; g += V) {
            for (std::size_t i = 0; i < steps; i += chunk) {
                const std::size_t n = steps - i < chunk ? steps - i : chunk;
                lanes_detail::interleave<V>(x.data() + g, i, p + n, win.data());
                std::array<double*, V> md_at, sma_at;
                for (std::size_t k = 0; k < V; ++k) {
                    md_at[k] = md_out[g + k] + i;
                    sma_at[k] = with_sma ? sma_out[g + k] + i : nullptr;
                }
                if (with_sma)
                    lanes_detail::deviation_blocks<V, true>(win.data(), p, n, sum.data() + g, m, md_at.data(),
                                                            sma_at.data(), mean.data());
                else
                    lanes_detail::deviation_blocks<V, false>(win.data(), p, n, sum.data() + g, m, md_at.data(),
                                                             sma_at.data(), mean.data());
            }
        }
        for (std::size_t k = 0; k < W; ++k) b.lane(k) = sum[k];
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& sum) {
        return IndicatorState::create(in[0], p.period, sum, multiplier_for(p.period));
    }

    static Result<std::pair<common::Outputs, State>> single_options(const common::Inputs<1>& in,
                                                                    std::span<const double> options,
                                                                    common::OptionalOutputs sel) {
        return indicator(in, options, sel);
    }
};

}  // namespace kelvox::indicators::md

KELVOX_LANE_ENTRY_POINTS(md, ::kelvox::indicators::md::MdDriver)
