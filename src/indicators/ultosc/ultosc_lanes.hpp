// ULTOSC over N series or N option sets, every output and state the
// single-series one. N series: each runs the single-series computation. N
// option sets: every lane stands at the same bar, so each chunk of bars takes
// its buying pressures and true ranges once for all lanes, and each lane then
// slides its own ring of its own long period over them.
#pragma once
#include <algorithm>
#include <span>
#include <utility>

#include "core/internal_error.hpp"
#include "indicators/ultosc/ultosc.hpp"
#include "kernels/bar_terms.hpp"
#include "kernels/step_rows.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::ultosc {

// What both lane paths share.
struct UltoscDriver : lanes::SpecFacts<3, IndicatorState, ultosc::Options> {};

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

    // Each chunk's buying pressures and true ranges once, then every lane's
    // ring of its own long period.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        const double* high = b.input(0, 0).data();
        const double* low = b.input(0, 1).data();
        const double* close = b.input(0, 2).data();
        // Every lane stands at the same bar, so their previous closes agree.
        double pc = b.lane(0).prev_close;
        kernels::bar_terms::shared_terms<W, 2>(
            b.steps,
            [&](std::size_t c, std::size_t n, kernels::lane_packs::Rows& rows) {
                for (std::size_t i = 0; i < n; ++i) {
                    const Pressure q = pressure(high[c + i], low[c + i], close[c + i], pc);
                    pc = close[c + i];
                    rows[0][i] = q.bp;
                    rows[1][i] = q.tr;
                }
            },
            [&](std::size_t k, std::size_t c, std::size_t n, kernels::lane_packs::Rows& rows) {
                const Params& p = b.param(k);
                slide(b.lane(k), p.short_period, p.medium_period, rows[0], rows[1], pc, n, b.output(k, 0).data() + c);
                if (double* tr = b.output_or_null(k, 1)) kernels::lane_packs::copy(tr + c, rows[1], n);
                if (double* bp = b.output_or_null(k, 2)) kernels::lane_packs::copy(bp + c, rows[0], n);
            });
    }

    static State finish(const common::Inputs<3>&, const Params& p, Lane&& s) {
        return {std::move(s), {p.short_period, p.medium_period}};
    }
};

}  // namespace kelvox::indicators::ultosc

KELVOX_LANE_ENTRY_POINTS(ultosc, ::kelvox::indicators::ultosc::UltoscAssets,
                         ::kelvox::indicators::ultosc::UltoscOptions)
