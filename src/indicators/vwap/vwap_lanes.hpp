// VWAP over N series on the lane runner: every series joins at its first
// bar with both sums 0. The typical price and its product by the volume are
// formed along time, the chains are the two sums, and the division runs
// along time after them: the single-series operations, bit for bit. VWAP
// has no multi-option path.
#pragma once
#include <cstddef>

#include "core/internal_error.hpp"
#include "indicators/vwap/vwap.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::vwap {

namespace lp = kernels::lane_packs;

// W series, four arrays each; with Tp each lane also writes its typical
// prices (from `read`: they need no chain).
template <std::size_t W, bool Tp>
struct VwapKernel : lp::RunningSums<W, 2> {  // value[0][k]: lane k's vol_sum, value[1][k]: its pv_sum
    static constexpr std::size_t ins = 2, outs = 2;
    static constexpr std::size_t streams = 5 + (Tp ? 1 : 0);
    static constexpr std::size_t block_steps = 8, lane_skew = 24;
    const double* high[W];
    const double* low[W];
    const double* close[W];
    const double* volume[W];
    double* out[W];
    double* tp[W];

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[2]) const {
        const lp::Pack<V> t =
            typical_price(lp::load<V>(high[lane] + i), lp::load<V>(low[lane] + i), lp::load<V>(close[lane] + i));
        if constexpr (Tp) lp::store<V>(tp[lane] + i, t);
        x[0] = lp::load<V>(volume[lane] + i);
        x[1] = t * x[0];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[2]) const {
        lp::store<V>(out[lane] + i, y[1] / y[0]);
    }
};

struct VwapDriver : lanes::SpecFacts<4, IndicatorState, vwap::Options> {
    using Lane = IndicatorState;

    static lanes::Seed<Lane> seed(const common::Inputs<4>& in, const Params&, common::OptionalOutputs sel) {
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({in[0].size()}, sel, {in[0].size()});
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        lanes::on_flag(b.any_output(1), [&]<bool On>() { run_kernel<W, On>(b); });
    }

    static State finish(const common::Inputs<4>&, const Params&, Lane&& lane) { return lane; }

private:
    template <std::size_t W, bool Tp>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        VwapKernel<W, Tp> k;
        for (std::size_t j = 0; j < W; ++j) {
            k.high[j] = b.input(j, 0).data();
            k.low[j] = b.input(j, 1).data();
            k.close[j] = b.input(j, 2).data();
            k.volume[j] = b.input(j, 3).data();
            k.out[j] = b.output(j, 0).data();
            k.tp[j] = b.output_or_null(j, 1);
            ensure(!Tp || k.tp[j], "vwap: units asking for different outputs");
            k.value[0][j] = &b.lane(j).vol_sum;
            k.value[1][j] = &b.lane(j).pv_sum;
        }
        lp::run_chains<W>(k, b.steps);
    }
};

}  // namespace kelvox::indicators::vwap

KELVOX_LANE_ENTRY_POINTS(vwap, ::kelvox::indicators::vwap::VwapDriver)
