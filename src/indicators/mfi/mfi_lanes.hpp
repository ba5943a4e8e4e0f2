// MFI over N series or N periods, every output and state the single-series
// one. N series: each runs the single-series computation. N periods: every
// lane stands at the same bar, so each chunk of bars takes its typical prices
// and flows once for all lanes, and each lane then slides its own ring of its
// own period over them.
#pragma once
#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "core/internal_error.hpp"
#include "indicators/mfi/mfi.hpp"
#include "kernels/step_rows.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::mfi {

struct MfiDriver {
    static constexpr std::size_t inputs = 4;
    using State = IndicatorState;
    using Params = lanes::PeriodParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{math::to_period(o[0])};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }
};

struct MfiAssets : MfiDriver {
    using Lane = bool;
    // The runner has tested the lengths and then the period.
    static std::pair<common::Outputs, State> whole(const common::Inputs<4>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p.period, sel);
    }
};

struct MfiOptions : MfiDriver {
    using Lane = IndicatorState;

    // The warm-up takes bars 0 .. p - 1 and writes their typical prices; the
    // steps write mfi from its first slot and typprice from slot p on.
    static lanes::Seed<Lane> seed(const common::Inputs<4>& in, const Params& p, common::OptionalOutputs sel) {
        lanes::Seed<Lane> s;
        const std::size_t n = in[0].size();
        s.outputs = common::allocate_outputs({n - p.period}, sel, {n});
        s.lane = IndicatorState::init_state(in, p.period, s.outputs[1]);
        s.in_pos = p.period;
        s.out_shift[1] = static_cast<std::int64_t>(p.period);
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        constexpr std::size_t chunk = 512;
        const std::size_t steps = b.steps;
        const auto& in = b.inputs[0];
        ensure(in[0].size() == steps && in[1].size() == steps && in[2].size() == steps && in[3].size() == steps,
               "mfi: lane windows disagree");
        for (std::size_t k = 0; k < W; ++k)
            ensure(b.outputs[k][0].size() == steps && (b.outputs[k][1].empty() || b.outputs[k][1].size() == steps),
                   "mfi: lane windows disagree");
        kernels::lane_packs::Rows rows(3, chunk);
        double* tp = rows[0];
        double* pos = rows[1];
        double* neg = rows[2];
        // Every lane stands at the same bar, so their typical prices agree.
        double prev = b.lanes[0]->typprice;
        for (std::size_t c = 0; c < steps; c += chunk) {
            const std::size_t n = std::min(chunk, steps - c);
            for (std::size_t i = 0; i < n; ++i) {
                const double t = typical_price(in[0][c + i], in[1][c + i], in[2][c + i]);
                const Flows f = flows(t, prev, in[3][c + i]);
                tp[i] = t;
                pos[i] = f.pos;
                neg[i] = f.neg;
                prev = t;
            }
            for (std::size_t k = 0; k < W; ++k) {
                slide(*b.lanes[k], pos, neg, prev, n, b.outputs[k][0].data() + c);
                if (!b.outputs[k][1].empty()) kernels::lane_packs::copy(b.outputs[k][1].data() + c, tp, n);
            }
        }
    }

    static State finish(const common::Inputs<4>&, const Params&, Lane&& s) { return std::move(s); }
};

}  // namespace kelvox::indicators::mfi

namespace kelvox::indicators::by_asset::mfi {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::mfi::MfiAssets> indicator_by_assets(
    const std::array<::kelvox::common::Inputs<4>, N>& assets, std::span<const double> options,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_assets<::kelvox::indicators::mfi::MfiAssets, N>(assets, options, sel);
}
}  // namespace kelvox::indicators::by_asset::mfi

namespace kelvox::indicators::by_option::mfi {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::mfi::MfiOptions> indicator_by_options(
    const ::kelvox::common::Inputs<4>& inputs, const std::array<std::span<const double>, N>& option_sets,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_options<::kelvox::indicators::mfi::MfiOptions, N>(inputs, option_sets, sel);
}
}  // namespace kelvox::indicators::by_option::mfi
