// HMA over N series or N periods at once on the lane runners. Each unit is
// seeded with the single-series warm-up. The lanes run in chunks of steps,
// in two chain kernels: the window sums and the differences into a row per
// lane (behind the ring's newest s - 1 differences), then the weighted mean
// of the last s differences from that row. Their step fuses the doubling of
// the half mean with the subtraction of the full mean (exact either way)
// and the weighting of the newest difference with its addition to the
// weighted sum (not exact), so outputs and weighted sums can differ from the
// single-series path in their last bits where s is not a power of two. The
// ring is written back in the slot order the single-series path leaves.
#pragma once
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "core/internal_error.hpp"
#include "indicators/hma/hma.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"
#include "ring_buffer/buffer.hpp"

namespace kelvox::indicators::hma {

namespace lp = kernels::lane_packs;

// The two weighted windows of W lanes; only the adds are chained. The
// products by the window lengths and the differences of the entering and the
// leaving values are formed along time, the divisions and the difference
// after the chain. Lane k writes its differences to diffs[k].
template <std::size_t W>
struct DiffKernel : lp::RunningValues<W, 4> {  // sum1, wsum1, sum2, wsum2
    static constexpr std::size_t ins = 4, outs = 2;
    static constexpr std::size_t streams = 4;  // entering, leaving the full and the half window, differences
    const double* enter[W];
    const double* full_leave[W];
    const double* half_leave[W];
    double* diffs[W];
    double full_weight[W], half_weight[W], full_total[W], half_total[W];

    void bind(std::size_t k, State* s) {
        this->value[0][k] = &s->state1.sum;
        this->value[1][k] = &s->state1.weighted_sum;
        this->value[2][k] = &s->state2.sum;
        this->value[3][k] = &s->state2.weighted_sum;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[4]) const {
        const lp::Pack<V> xn = lp::load<V>(enter[lane] + i);
        x[0] = xn - lp::load<V>(full_leave[lane] + i);
        x[1] = lp::broadcast<V>(full_weight[lane]) * xn;
        x[2] = xn - lp::load<V>(half_leave[lane] + i);
        x[3] = lp::broadcast<V>(half_weight[lane]) * xn;
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 4>& c, const lp::Pack<V> (&x)[4], lp::Pack<V> (&y)[2]) const {
        c.value[1] = x[1] + (c.value[1] - c.value[0]);
        c.value[0] = x[0] + c.value[0];
        c.value[3] = x[3] + (c.value[3] - c.value[2]);
        c.value[2] = x[2] + c.value[2];
        y[0] = c.value[3];
        y[1] = c.value[1];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[2]) const {
        const lp::Pack<V> a = y[0] / lp::broadcast<V>(half_total[lane]);
        const lp::Pack<V> b = y[1] / lp::broadcast<V>(full_total[lane]);
        lp::store<V>(diffs[lane] + i, lp::fma(a, lp::broadcast<V>(2.0), -b));
    }
};

// The weighted mean of the last s differences of W lanes. Lane k's row
// holds its s - 1 differences before the chunk, then the chunk's: step i
// enters row[s - 1 + i] and the difference of age s after it, row[i], leaves
// the plain sum.
template <std::size_t W>
struct MeanKernel : lp::RunningValues<W, 2, 1> {  // weighted_sumsqrt, sumsqrt; factor: s
    static constexpr std::size_t ins = 2, outs = 1;
    static constexpr std::size_t streams = 3;  // entering, leaving, out
    const double* enter[W];
    const double* leave[W];
    double* out[W];
    double total[W];

    void bind(std::size_t k, State* s) {
        this->value[0][k] = &s->weighted_sumsqrt;
        this->value[1][k] = &s->sumsqrt;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[2]) const {
        x[0] = lp::load<V>(enter[lane] + i);
        x[1] = lp::load<V>(leave[lane] + i);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 2, 1>& c, const lp::Pack<V> (&x)[2], lp::Pack<V> (&y)[1]) const {
        const lp::Pack<V> acc = lp::fma(x[0], c.factor[0], c.value[0]);
        const lp::Pack<V> t = c.value[1] + x[0];
        c.value[0] = acc - t;
        c.value[1] = t - x[1];
        y[0] = acc;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        lp::store<V>(out[lane] + i, y[0] / lp::broadcast<V>(total[lane]));
    }
};

struct HmaDriver : lanes::SpecFacts<1, IndicatorState, hma::Options> {
    using Lane = hma::State;

    // Steps per chunk: the rows of differences stay in the first-level cache.
    static constexpr std::size_t chunk = 512;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        auto [next, st] = Lane::init_state(in[0], p.period);
        lanes::Seed<Lane> s;
        s.lane = std::move(st);
        s.lookback = p.period;
        s.in_pos = next;
        s.outputs = common::allocate_outputs({in[0].size() - next});
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        const std::size_t n = b.steps;
        if (n == 0) return;
        DiffKernel<W> dk;
        MeanKernel<W> mk;
        std::vector<double> rows[W];
        const double* window[W];
        std::uint64_t root[W];
        for (std::size_t j = 0; j < W; ++j) {
            const std::uint64_t p = b.param(j).period;
            const Multipliers m = multipliers_for(p);
            root[j] = root_length(p);
            Lane& st = b.lane(j);
            const Buffer<double>& ring = st.prev_diff;
            ensure(ring.capacity == root[j] && ring.count == root[j] && ring.vals.size() == root[j] &&
                       ring.index < root[j],
                   "hma: difference ring of another length");
            window[j] = b.input(j, 0).data();
            // The newest s - 1 differences, oldest first, then room for a chunk.
            rows[j].resize(root[j] - 1 + std::min(n, chunk));
            for (std::uint64_t a = root[j] - 1; a >= 1; --a)
                rows[j][root[j] - 1 - a] = ring.vals[ring_buffer::buffer::slot_back(ring.index, root[j], a)];
            dk.bind(j, &st);
            dk.full_weight[j] = m.full.top_weight;
            dk.half_weight[j] = m.half.top_weight;
            dk.full_total[j] = m.full.weight_total;
            dk.half_total[j] = m.half.weight_total;
            dk.diffs[j] = rows[j].data() + (root[j] - 1);
            mk.bind(j, &st);
            mk.factor[0][j] = m.root;
            mk.total[j] = m.root_total;
            mk.enter[j] = rows[j].data() + (root[j] - 1);
            mk.leave[j] = rows[j].data();
        }
        for (std::size_t from = 0; from < n; from += chunk) {
            const std::size_t m = std::min(chunk, n - from);
            if (from > 0) {
                // The chunk's last s - 1 differences become the next chunk's history.
                for (std::size_t j = 0; j < W; ++j)
                    std::memmove(rows[j].data(), rows[j].data() + chunk, (root[j] - 1) * sizeof(double));
            }
            for (std::size_t j = 0; j < W; ++j) {
                const std::uint64_t p = b.param(j).period;
                dk.enter[j] = window[j] + p + from;
                dk.full_leave[j] = window[j] + from;
                dk.half_leave[j] = window[j] + (p - p / 2) + from;
                mk.out[j] = b.output(j, 0).data() + from;
            }
            lp::run_chains<W>(dk, m);
            lp::run_chains<W>(mk, m);
            if (from + m == n) {
                // The last s differences go back into the ring where the
                // single-series path would have written them.
                for (std::size_t j = 0; j < W; ++j) {
                    const std::uint64_t s = root[j];
                    Buffer<double>& ring = b.lane(j).prev_diff;
                    const double* last = rows[j].data() + (s - 1) + m;  // one past the newest
                    const std::uint64_t index = (ring.index + n % s) % s;
                    for (std::uint64_t a = 1; a <= s; ++a)
                        ring.vals[ring_buffer::buffer::slot_back(index, s, a)] = last[-static_cast<std::ptrdiff_t>(a)];
                    ring.index = index;
                    ring.prev_idx = ring_buffer::buffer::slot_back(index, s, 1);
                }
            }
        }
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& st) {
        return IndicatorState::create(in[0], std::move(st), p.period, p.period / 2, multipliers_for(p.period));
    }
};

}  // namespace kelvox::indicators::hma

KELVOX_LANE_ENTRY_POINTS(hma, ::kelvox::indicators::hma::HmaDriver)
