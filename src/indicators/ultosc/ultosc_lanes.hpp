// ULTOSC over N series or N option sets, every output and state the
// single-series one. N series: each runs the single-series computation. N
// option sets: every lane stands at the same bar, so each chunk of bars takes
// its buying pressures and true ranges once for all lanes, and each lane then
// slides its own ring of its own long period over them.
#pragma once
#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "core/internal_error.hpp"
#include "indicators/ultosc/ultosc.hpp"
#include "kernels/step_rows.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::ultosc {

struct UltoscDriver {
    static constexpr std::size_t inputs = 3;
    using State = IndicatorState;
    using Params = Periods;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.size() < option_count) return std::nullopt;
        return periods_of(o);
    }
    static std::uint64_t min_len(const Params& p) { return ultosc::min_len(p); }
    static bool valid(std::span<const double> o) { return options_valid(o); }
};

struct UltoscAssets : UltoscDriver {
    using Lane = bool;
    // The runner has tested the lengths and then the option range.
    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p, sel);
    }
};

struct UltoscOptions : UltoscDriver {
    using Lane = ultosc::State;

    // The warm-up takes bars 0 .. long and writes the first value and the
    // pressures and ranges of bars 1 .. long.
    static lanes::Seed<Lane> seed(const common::Inputs<3>& in, const Params& p, common::OptionalOutputs sel) {
        lanes::Seed<Lane> s;
        const std::size_t n = in[0].size();
        const std::uint64_t lp = p.long_period;
        ensure(lp >= 1 && n > lp, "ultosc: lane seed without its bars");
        s.outputs = common::allocate_outputs({n - lp}, sel, {n - 1, n - 1});
        s.lane = ultosc::State::init_state(in, p, s.outputs[0], s.outputs[1], s.outputs[2]);
        s.in_pos = lp + 1;
        s.out_pos = 1;
        s.out_shift[1] = s.out_shift[2] = static_cast<std::int64_t>(lp - 1);
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        constexpr std::size_t chunk = 512;
        const std::size_t steps = b.steps;
        const auto& in = b.inputs[0];
        ensure(in[0].size() == steps && in[1].size() == steps && in[2].size() == steps,
               "ultosc: lane windows disagree");
        for (std::size_t k = 0; k < W; ++k)
            for (std::size_t o = 0; o < 3; ++o)
                ensure((o > 0 && b.outputs[k][o].empty()) || b.outputs[k][o].size() == steps,
                       "ultosc: lane windows disagree");
        kernels::lane_packs::Rows rows(2, chunk);
        double* bp = rows[0];
        double* tr = rows[1];
        // Every lane stands at the same bar, so their previous closes agree.
        double pc = b.lanes[0]->prev_close;
        for (std::size_t c = 0; c < steps; c += chunk) {
            const std::size_t n = std::min(chunk, steps - c);
            for (std::size_t i = 0; i < n; ++i) {
                const Pressure q = pressure(in[0][c + i], in[1][c + i], in[2][c + i], pc);
                pc = in[2][c + i];
                bp[i] = q.bp;
                tr[i] = q.tr;
            }
            for (std::size_t k = 0; k < W; ++k) {
                const Params& p = *b.params[k];
                slide(*b.lanes[k], p.short_period, p.medium_period, bp, tr, pc, n, b.outputs[k][0].data() + c);
                if (!b.outputs[k][1].empty()) kernels::lane_packs::copy(b.outputs[k][1].data() + c, tr, n);
                if (!b.outputs[k][2].empty()) kernels::lane_packs::copy(b.outputs[k][2].data() + c, bp, n);
            }
        }
    }

    static State finish(const common::Inputs<3>&, const Params& p, Lane&& s) {
        return {std::move(s), {p.short_period, p.medium_period}};
    }
};

}  // namespace kelvox::indicators::ultosc

namespace kelvox::indicators::by_asset::ultosc {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::ultosc::UltoscAssets> indicator_by_assets(
    const std::array<::kelvox::common::Inputs<3>, N>& assets, std::span<const double> options,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_assets<::kelvox::indicators::ultosc::UltoscAssets, N>(assets, options, sel);
}
}  // namespace kelvox::indicators::by_asset::ultosc

namespace kelvox::indicators::by_option::ultosc {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::ultosc::UltoscOptions> indicator_by_options(
    const ::kelvox::common::Inputs<3>& inputs, const std::array<std::span<const double>, N>& option_sets,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_options<::kelvox::indicators::ultosc::UltoscOptions, N>(inputs, option_sets, sel);
}
}  // namespace kelvox::indicators::by_option::ultosc
