// CCI over N series or N periods. Over N series the mean deviation is
// floored at the double epsilon and the deviations are summed in one running
// sum whatever the period; the series of a batch run side by side, their
// rings transposed into one slot-major block (slot k of every lane in one
// row, each lane keeping its own write position), so the deviation sums of
// all lanes advance together, one packed step per slot, each lane's terms
// still added in its own slot order. Over N periods each set runs its
// single-series call, so its values do not depend on which other sets run
// beside it.
#pragma once
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/internal_error.hpp"
#include "indicators/cci/cci.hpp"
#include "kernels/packs.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::cci {

// What the two lane specs share: the period is tested before the series,
// as in the single-series call.
struct CciDriver : lanes::SpecFacts<3, IndicatorState, cci::Options> {
    using Lane = bool;
};

namespace lanes_kernel {

// The output windows of W lanes; a null row is an output not requested.
template <std::size_t W>
struct Windows {
    std::array<const double*, W> high{}, low{}, close{};
    std::array<double*, W> cci{}, sma{}, md{}, tp{};
};

// n steps of W series of one period, the rings in `block` (slot k of lane j
// at k * W + j), each lane's next write at index[j].
template <std::size_t W>
[[gnu::noinline]] void floored_steps(const Windows<W>& w, double* block, std::uint64_t cap,
                                     std::array<std::uint64_t, W>& index, std::array<double, W>& sum, double m,
                                     std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        alignas(64) double t[W], mean[W], acc[W];
        for (std::size_t j = 0; j < W; ++j) {
            t[j] = typical_price(w.high[j][i], w.low[j][i], w.close[j][i]);
            double* slot = block + index[j] * W + j;
            const double old = *slot;
            *slot = t[j];
            sum[j] = sum[j] + (t[j] - old);
            index[j] = index[j] + 1 == cap ? 0 : index[j] + 1;
            mean[j] = m * sum[j];
            acc[j] = 0.0;
        }
        for (std::uint64_t k = 0; k < cap; ++k) {
            const double* row = block + k * W;
            for (std::size_t j = 0; j < W; ++j) acc[j] += std::fabs(row[j] - mean[j]);
        }
        for (std::size_t j = 0; j < W; ++j) {
            const double dev = kernels::lane_packs::max_num(m * acc[j], md_floor);
            w.cci[j][i] = (t[j] - mean[j]) / (dev * 0.015);
            if (w.sma[j]) w.sma[j][i] = mean[j];
            if (w.md[j]) w.md[j][i] = dev;
            if (w.tp[j]) w.tp[j][i] = t[j];
        }
    }
}

}  // namespace lanes_kernel

struct CciAssets : CciDriver {
    using Lane = cci::State;

    // Period 1 runs the single-series route with the same rule: its sma and
    // md are one value shorter than its cci, which no lane window expresses.
    // So does a series of 2^15 bars or more with two or three optional
    // outputs: a pass of eight lanes then moves six or seven arrays per lane,
    // more than the prefetchers follow, and one series at a time (four bars
    // a time) was faster (PERFORMANCE.md, "CCI over separate series").
    static std::optional<std::pair<common::Outputs, State>> whole_if(const common::Inputs<3>& in, const Params& p,
                                                                     common::OptionalOutputs sel) {
        const int optional = int{sel.get(0)} + int{sel.get(1)} + int{sel.get(2)};
        if (p.period != 1 && !(optional >= 2 && in[0].size() >= whole_from)) return std::nullopt;
        return compute(in, p.period, sel, Rule{1, true});
    }
    static constexpr std::size_t whole_from = std::size_t{1} << 15;

    // The warm-up takes bars 0 .. 2p - 3 and writes the first p - 2 means and
    // deviations and 2p - 2 typical prices.
    static lanes::Seed<Lane> seed(const common::Inputs<3>& in, const Params& p, common::OptionalOutputs sel) {
        lanes::Seed<Lane> s;
        const std::size_t n = in[0].size();
        const std::uint64_t period = p.period;
        ensure(period >= 2 && n >= 2 * period - 1, "cci: lane seed outside its periods");
        s.outputs = common::allocate_outputs({n - (2 * period - 2)}, sel, {n - period, n - period, n});
        s.lane = cci::State::init_state(in, period, s.outputs[1], s.outputs[2], s.outputs[3]);
        s.in_pos = 2 * period - 2;
        s.out_shift[1] = s.out_shift[2] = static_cast<std::int64_t>(period - 2);
        s.out_shift[3] = static_cast<std::int64_t>(2 * period - 2);
        return s;
    }

    // Passes of P lanes: a pass reads three rows and writes up to four per
    // lane, and sixteen lanes at once are more rows than the prefetchers
    // follow; eight lanes keep two packed deviation chains in flight.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        constexpr std::size_t P = W < 8 ? W : 8;
        static_assert(W % P == 0);
        const std::size_t steps = b.steps;
        const std::uint64_t cap = b.lane(0).buffer.capacity;
        const double m = multiplier_for(b.param(0).period);
        std::vector<double> block(static_cast<std::size_t>(cap) * P);
        for (std::size_t first = 0; first < W; first += P) {
            lanes_kernel::Windows<P> w;
            std::array<std::uint64_t, P> index{};
            std::array<double, P> sum{};
            for (std::size_t q = 0; q < P; ++q) {
                const std::size_t j = first + q;
                const Ring& r = b.lane(j).buffer;
                ensure(r.capacity == cap && r.vals.size() == cap && r.index < cap, "cci: lane rings disagree");
                w.high[q] = b.input(j, 0).data();
                w.low[q] = b.input(j, 1).data();
                w.close[q] = b.input(j, 2).data();
                w.cci[q] = b.output(j, 0).data();
                w.sma[q] = b.output_or_null(j, 1);
                w.md[q] = b.output_or_null(j, 2);
                w.tp[q] = b.output_or_null(j, 3);
                index[q] = r.index;
                sum[q] = b.lane(j).sum;
                for (std::uint64_t k = 0; k < cap; ++k) block[k * P + q] = r.vals[k];
            }
            lanes_kernel::floored_steps<P>(w, block.data(), cap, index, sum, m, steps);
            for (std::size_t q = 0; q < P; ++q) {
                const std::size_t j = first + q;
                Ring& r = b.lane(j).buffer;
                for (std::uint64_t k = 0; k < cap; ++k) r.vals[k] = block[k * P + q];
                r.index = index[q];
                r.prev_idx = index[q] == 0 ? cap - 1 : index[q] - 1;
                b.lane(j).sum = sum[q];
            }
        }
    }

    static State finish(const common::Inputs<3>&, const Params& p, Lane&& s) {
        return {std::move(s), multiplier_for(p.period), p.period};
    }
};

struct CciOptions : CciDriver {
    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p.period, sel, rule_for(p.period));
    }
};

}  // namespace kelvox::indicators::cci

KELVOX_LANE_ENTRY_POINTS(cci, ::kelvox::indicators::cci::CciAssets, ::kelvox::indicators::cci::CciOptions)
