// MAX's and MIN's multi-series and multi-period paths (one template on the
// side of window_extremum.hpp). Each unit runs on its own: a plain series
// (no NaN, no zero) by the single-series SIMD kernel, any other by the
// step-by-step loop with the multi-lane paths' search (LaneRescan: one value
// at a time from the new value back while fewer than 14 values are older,
// else blocks of eight over the older values merged with the new value,
// which wins ties and NaN; MAX's tail lets a NaN take over). A rescan is rare
// for one unit, but in lanes every unit's rescans would hold up all of them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/common.hpp"
#include "kernels/window_extremum.hpp"
#include "lanes/runner.hpp"
#include "ring_buffer/extremum.hpp"

namespace kelvox::kernels::extremum_lanes {

template <class Kind>
struct ExtremumDriver {
    static constexpr std::size_t inputs = 1;
    using State = window_extremum::IndicatorState<Kind>;
    using Lane = window_extremum::State<Kind>;
    using Options = typename Kind::Options;

    // Output j of a unit is the extreme of values j .. j + p - 1.
    static std::pair<common::Outputs, State> whole(const common::Inputs<1>& in, const typename Options::Params& p,
                                                   common::OptionalOutputs) {
        const common::Slice x = in[0];
        common::Vec out(x.size() - static_cast<std::size_t>(p.period) + 1);
        const auto plain = window_extremum::run_plain<Kind>(x, p.period, out.data());
        const Lane st = plain ? *plain : by_lane_rule(x, p.period, out.data());
        common::Outputs outputs;
        outputs.push_back(std::move(out));
        return std::pair{std::move(outputs), State::create(x, st, p.period, p.period - 1)};
    }

    // The step-by-step loop with the multi-lane paths' search over a whole
    // series (at least p values), its outputs into out[0 .. n - p]; starts
    // from the first value with trail p - 1, so that its first step searches
    // the whole first window.
    static Lane by_lane_rule(common::Slice x, std::uint64_t p, double* out) {
        constexpr auto S = Kind::side;
        Lane st = Lane::seed(x[0], p - 1);
        window_extremum::stream<S, ring_buffer::extremum::LaneRescan<S, Kind::lane_tail>>(
            x.data(), x.size() - static_cast<std::size_t>(p) + 1, p, out, st.value(), st.trail);
        return st;
    }
};

}  // namespace kelvox::kernels::extremum_lanes
