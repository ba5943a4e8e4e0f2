// The Keltner channel over N option sets on the lane runners: each set is
// seeded with the single-series warm-up; the lanes run the steady step
// (keltnerchannel::step_from_range), each lane the single-series operations
// except for the true range, which the lanes take by the extremes,
// maxNum(h, pc) - minNum(l, pc): the single-series value on every bar with
// low <= high and no NaN (h = 1, l = 3, pc = 2 gives 0 here, 1 there).
// Every lane reads the one series. Over N series the channel runs the
// single-series computation per series in the caller's order, its checks
// included (`over_series`).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/keltnerchannel/keltnerchannel.hpp"
#include "kernels/chains.hpp"
#include "kernels/true_range.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::keltnerchannel {

namespace lp = kernels::lane_packs;

// W option sets over one series as a chain kernel. Carries: the average, the
// average true range and the previous close; per lane 1 - alpha, alpha, m,
// 1 - m and the step. With Optional the atr and true range come out too (a
// null window is not written).
template <std::size_t W, bool Optional>
struct Kernel : lp::RunningValues<W, 3, 5> {
    static constexpr std::size_t ins = 3, outs = Optional ? 5 : 3;
    static constexpr std::size_t streams = outs;  // the lanes share the one series
    const double* bar[3][W];
    double* out[5][W];

    void set_lane(std::size_t k, State& st, const IndicatorState::Multipliers& mult, double width,
                  const std::array<const double*, 3>& series, const std::array<double*, 5>& windows) {
        this->value[0][k] = &st.ema;
        this->value[1][k] = &st.atr_state.atr;
        this->value[2][k] = &st.atr_state.prev_close;
        this->factor[0][k] = mult.second.second;
        this->factor[1][k] = mult.second.first;
        this->factor[2][k] = mult.first.first;
        this->factor[3][k] = mult.first.second;
        this->factor[4][k] = width;
        for (std::size_t s = 0; s < 3; ++s) bar[s][k] = series[s];
        for (std::size_t o = 0; o < 5; ++o) out[o][k] = windows[o];
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[3]) const {
#pragma GCC unroll 3
        for (std::size_t s = 0; s < 3; ++s) x[s] = lp::load<V>(bar[s][lane] + i);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 3, 5>& c, const lp::Pack<V> (&x)[3], lp::Pack<V> (&y)[outs]) const {
        // The lanes' true range: maxNum(h, pc) - minNum(l, pc).
        const lp::Pack<V> tr = kernels::true_range::by_extremes(x[0], x[1], c.value[2]);
        const lp::Pack<V> w = keltnerchannel::step_from_range(c.value[0], c.value[1], c.value[2], tr, x[2], c.factor[0],
                                                              c.factor[1], c.factor[2], c.factor[3], c.factor[4]);
        y[0] = c.value[0] - w;
        y[1] = c.value[0];
        y[2] = c.value[0] + w;
        if constexpr (Optional) {
            y[3] = c.value[1];
            y[4] = tr;
        }
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
#pragma GCC unroll 5
        for (std::size_t o = 0; o < outs; ++o)
            if (o < 3 || out[o][lane]) lp::store<V>(out[o][lane] + i, y[o]);
    }
};

struct LaneParams {
    std::uint64_t period = 0;
    double step = 0.0;
    IndicatorState::Multipliers multipliers;
};

struct KeltnerChannelDriver {
    static constexpr std::size_t inputs = 3;
    using State = IndicatorState;
    using Lane = keltnerchannel::State;
    using Params = LaneParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.size() < option_count) return std::nullopt;
        const std::uint64_t p = math::to_period(o[0]);
        return Params{p, o[1], multipliers_for(p)};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    // NaN fails, on every path.
    static bool valid(std::span<const double> o) { return options_valid(o); }

    // The warm-up writes the true ranges of bars 1 .. p - 1; the lanes write
    // from bar p on (the true ranges from their slot p - 1).
    static lanes::Seed<Lane> seed(const common::Inputs<3>& in, const Params& p, common::OptionalOutputs sel) {
        const std::size_t n = in[0].size(), m = n - p.period;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({m, m, m}, sel, {m, n - 1});
        s.lane = Lane::init_state(in, p.period, p.multipliers.second.first, p.multipliers.second.second,
                                  std::span<double>(s.outputs[4]));
        s.lookback = 0;
        s.in_pos = p.period;
        s.out_pos = 0;
        s.out_shift = {0, 0, 0, 0, static_cast<std::int64_t>(p.period) - 1};
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        bool optional = false;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(b.inputs[k].size() == 3 && b.outputs[k].size() == 5, "keltnerchannel: lane windows missing");
            for (std::size_t s = 0; s < 3; ++s)
                ensure(b.inputs[k][s].size() == b.steps, "keltnerchannel: lane windows disagree");
            for (std::size_t o = 0; o < 5; ++o) {
                ensure(b.outputs[k][o].size() == b.steps || (o >= 3 && b.outputs[k][o].empty()),
                       "keltnerchannel: lane windows disagree");
                optional = optional || (o >= 3 && !b.outputs[k][o].empty());
            }
        }
        if (optional)
            run_kernel<W, true>(b);
        else
            run_kernel<W, false>(b);
    }

    template <std::size_t W, bool Optional>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        Kernel<W, Optional> k;
        for (std::size_t j = 0; j < W; ++j) {
            std::array<double*, 5> w{};
            for (std::size_t o = 0; o < 5; ++o) w[o] = b.outputs[j][o].empty() ? nullptr : b.outputs[j][o].data();
            k.set_lane(j, *b.lanes[j], b.params[j]->multipliers, b.params[j]->step,
                       {b.inputs[j][0].data(), b.inputs[j][1].data(), b.inputs[j][2].data()}, w);
        }
        kernels::lane_packs::run_chains<W>(k, b.steps);
    }

    static State finish(const common::Inputs<3>&, const Params& p, Lane&& st) {
        return IndicatorState{p.multipliers, st, p.step};
    }
};

// N series with one option pair: the single-series computation of each
// series in turn, so its checks (options first) decide; the first error
// ends the call.
template <std::size_t N>
lanes::LaneResult<KeltnerChannelDriver> over_series(const std::array<common::Inputs<3>, N>& assets,
                                                    std::span<const double> options, common::OptionalOutputs sel) {
    common::LaneResults<IndicatorState> out;
    out.first.reserve(N);
    out.second.reserve(N);
    for (const auto& a : assets) {
        auto r = indicator(a, options, sel);
        if (!r) return r.error();
        out.first.push_back(std::move(r.value().first));
        out.second.push_back(std::move(r.value().second));
    }
    return out;
}

}  // namespace kelvox::indicators::keltnerchannel

KELVOX_LANE_ENTRY_POINTS(keltnerchannel, ::kelvox::indicators::keltnerchannel::KeltnerChannelDriver)
