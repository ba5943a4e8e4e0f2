// Chaikin money flow over N series or N periods, every output and state the
// single-series one, and every path dividing by the unfloored volume sum.
// N series: each runs the single-series computation. N periods: every lane
// stands at the same bar, so each chunk of bars takes its money flow volumes
// (a division each) once for all lanes, and each lane then slides its own
// ring of its own period over them.
#pragma once
#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>

#include "core/internal_error.hpp"
#include "indicators/chaikinmf/chaikinmf.hpp"
#include "kernels/step_rows.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::chaikinmf {

struct ChaikinMfDriver {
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

struct ChaikinMfAssets : ChaikinMfDriver {
    using Lane = bool;
    // The runner has tested the lengths and then the period.
    static std::pair<common::Outputs, State> whole(const common::Inputs<4>& in, const Params& p,
                                                   common::OptionalOutputs) {
        return compute(in, p.period);
    }
};

struct ChaikinMfOptions : ChaikinMfDriver {
    using Lane = IndicatorState;

    // The warm-up takes bars 0 .. p - 1; the steps write every output from bar p on.
    static lanes::Seed<Lane> seed(const common::Inputs<4>& in, const Params& p, common::OptionalOutputs) {
        lanes::Seed<Lane> s;
        s.lane = IndicatorState::init_state(in, p.period);
        s.in_pos = p.period;
        s.outputs = common::allocate_outputs({in[0].size() - p.period});
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        constexpr std::size_t chunk = 512;
        const std::size_t steps = b.steps;
        for (std::size_t k = 0; k < W; ++k)
            ensure(b.outputs[k][0].size() == steps, "chaikinmf: lane windows disagree");
        const auto& in = b.inputs[0];
        ensure(in[0].size() == steps && in[1].size() == steps && in[2].size() == steps && in[3].size() == steps,
               "chaikinmf: lane windows disagree");
        kernels::lane_packs::Rows rows(1, chunk);
        double* mf = rows[0];
        for (std::size_t c = 0; c < steps; c += chunk) {
            const std::size_t n = std::min(chunk, steps - c);
            for (std::size_t i = 0; i < n; ++i)
                mf[i] = flow_volume(in[0][c + i], in[1][c + i], in[2][c + i], in[3][c + i]);
            for (std::size_t k = 0; k < W; ++k) slide(*b.lanes[k], mf, in[3].data() + c, n, b.outputs[k][0].data() + c);
        }
    }

    static State finish(const common::Inputs<4>&, const Params&, Lane&& s) { return std::move(s); }
};

}  // namespace kelvox::indicators::chaikinmf

namespace kelvox::indicators::by_asset::chaikinmf {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::chaikinmf::ChaikinMfAssets> indicator_by_assets(
    const std::array<::kelvox::common::Inputs<4>, N>& assets, std::span<const double> options,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_assets<::kelvox::indicators::chaikinmf::ChaikinMfAssets, N>(assets, options, sel);
}
}  // namespace kelvox::indicators::by_asset::chaikinmf

namespace kelvox::indicators::by_option::chaikinmf {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::chaikinmf::ChaikinMfOptions> indicator_by_options(
    const ::kelvox::common::Inputs<4>& inputs, const std::array<std::span<const double>, N>& option_sets,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_options<::kelvox::indicators::chaikinmf::ChaikinMfOptions, N>(inputs, option_sets, sel);
}
}  // namespace kelvox::indicators::by_option::chaikinmf
