// AO over N series at once on the lane runner (AO has no options, so no
// multi-option path). Each unit is seeded with the single-series warm-up.
// The lanes take the median prices leaving the two windows from the input
// windows (34 bars of history ahead of the new ones) instead of the ring:
// the same values by the same operations, so the bits of the single path;
// the ring is rewritten from the window's last 34 bars afterwards.
#pragma once
#include <span>

#include "core/internal_error.hpp"
#include "indicators/ao/ao.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"
#include "ring_buffer/buffer.hpp"

namespace kelvox::indicators::ao {

namespace lp = kernels::lane_packs;

// W pairs of window sums; only the two adds are chained. The median prices
// and their differences are formed along time before the transpose, the
// averages after it. Lane k's bars are high[k][34 + i], low[k][34 + i].
template <std::size_t W, bool Short, bool Long, bool Med>
struct SumsKernel : lp::RunningSums<W, 2> {  // short_sum, long_sum
    static constexpr std::size_t ins = 2, outs = 2;
    static constexpr std::size_t streams = 3 + Short + Long + Med;  // high, low (one run each), ao, ...
    const double* high[W];
    const double* low[W];
    double* ao_out[W];
    double* short_sma[W];
    double* long_sma[W];
    double* medprice[W];

    void bind(std::size_t k, State* s) {
        this->value[0][k] = &s->short_sum;
        this->value[1][k] = &s->long_sum;
    }
    template <std::size_t V>
    lp::Pack<V> med_at(std::size_t lane, std::size_t t) const {
        return median(lp::load<V>(high[lane] + t), lp::load<V>(low[lane] + t));
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[2]) const {
        const lp::Pack<V> med = med_at<V>(lane, long_window + i);
        x[0] = med - med_at<V>(lane, long_window - short_window + i);
        x[1] = med - med_at<V>(lane, i);
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[2]) const {
        const lp::Pack<V> s = lp::broadcast<V>(short_multiplier) * y[0];
        const lp::Pack<V> l = lp::broadcast<V>(long_multiplier) * y[1];
        lp::store<V>(ao_out[lane] + i, s - l);
        if constexpr (Short) lp::store<V>(short_sma[lane] + i, s);
        if constexpr (Long) lp::store<V>(long_sma[lane] + i, l);
        if constexpr (Med) lp::store<V>(medprice[lane] + i, med_at<V>(lane, long_window + i));
    }
};

struct AoDriver : lanes::SpecFacts<2, IndicatorState, ao::Options> {
    using Lane = ao::State;

    static lanes::Seed<Lane> seed(const common::Inputs<2>& in, const Params&, common::OptionalOutputs sel) {
        const std::size_t n = in[0].size();
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({n - long_window}, sel, {n - short_window, n - long_window, n});
        s.lane = Lane::init_state(in[0].data(), in[1].data(), s.outputs[3].empty() ? nullptr : s.outputs[3].data(),
                                  s.outputs[1].empty() ? nullptr : s.outputs[1].data());
        s.lookback = long_window;
        s.in_pos = long_window;
        // The warm-up wrote short_sma for bars 5 .. 33 and medprice for bars 0 .. 33.
        s.out_shift[1] = static_cast<std::int64_t>(long_window - short_window);
        s.out_shift[3] = static_cast<std::int64_t>(long_window);
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        const int which =
            (b.output(0, 1).empty() ? 0 : 4) | (b.output(0, 2).empty() ? 0 : 2) | (b.output(0, 3).empty() ? 0 : 1);
        switch (which) {
            case 0: return run_sums<W, false, false, false>(b);
            case 1: return run_sums<W, false, false, true>(b);
            case 2: return run_sums<W, false, true, false>(b);
            case 3: return run_sums<W, false, true, true>(b);
            case 4: return run_sums<W, true, false, false>(b);
            case 5: return run_sums<W, true, false, true>(b);
            case 6: return run_sums<W, true, true, false>(b);
            default: return run_sums<W, true, true, true>(b);
        }
    }

    static State finish(const common::Inputs<2>&, const Params&, Lane&& st) {
        IndicatorState s;
        s.state = std::move(st);
        return s;
    }

private:
    template <std::size_t W, bool Short, bool Long, bool Med>
    static void run_sums(const lanes::Batch<W, Lane, Params>& b) {
        const std::size_t n = b.steps;
        SumsKernel<W, Short, Long, Med> k;
        for (std::size_t j = 0; j < W; ++j) {
            const Buffer<double>& ring = b.lane(j).buffer;
            ensure(ring.capacity == long_window && ring.vals.size() == long_window && ring.index < long_window,
                   "ao: median ring outside its slots");
            k.high[j] = b.input(j, 0).data();
            k.low[j] = b.input(j, 1).data();
            k.ao_out[j] = b.output(j, 0).data();
            k.short_sma[j] = Short ? b.output_or_null(j, 1) : nullptr;
            k.long_sma[j] = Long ? b.output_or_null(j, 2) : nullptr;
            k.medprice[j] = Med ? b.output_or_null(j, 3) : nullptr;
            ensure((!Short || k.short_sma[j]) && (!Long || k.long_sma[j]) && (!Med || k.medprice[j]),
                   "ao: optional window missing");
            k.bind(j, &b.lane(j));
        }
        lp::run_chains<W>(k, n);
        // The ring after n more pushes: the last 34 bars of the window, in the
        // slots the single-series path would have written them to.
        for (std::size_t j = 0; j < W; ++j) {
            Buffer<double>& ring = b.lane(j).buffer;
            const double* h = b.input(j, 0).data() + n;
            const double* l = b.input(j, 1).data() + n;
            const std::uint64_t index = (ring.index + n % long_window) % long_window;
            for (std::uint64_t a = 0; a < long_window; ++a)
                ring.vals[(index + a) % long_window] = median(h[a], l[a]);
            ring.index = index;
            ring.prev_idx = ring_buffer::buffer::slot_back(index, long_window, 1);
        }
    }
};

}  // namespace kelvox::indicators::ao

KELVOX_LANE_ENTRY_POINTS(ao, ::kelvox::indicators::ao::AoDriver)
