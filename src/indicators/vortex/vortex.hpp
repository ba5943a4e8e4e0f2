// Vortex indicator: over the last `period` bars, the sum of the upward
// movements |high - previous low| and of the downward ones |low - previous
// high|, each over the sum of the true ranges. The window keeps each bar's
// true range and its (up, down) pair; the three sums run.
#pragma once
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/true_range.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"
#include "ring_buffer/multi_type_buffer/multi_type_buffer.hpp"

namespace kelvox::indicators::vortex {

// One period of at least 1; the shortest series is the period plus one.
using Options = options::Period<1>;

namespace lp = kernels::lane_packs;

// Two values of a bar side by side ((VM+, VM-), or (low, high)), saved as an
// array; the steps work on them as two-lane packs.
using Pair = json::Numbers<2>;
using Window = ring_buffer::multi_type_buffer::MultiTypeBuffer<double, Pair>;

// Which true range a path takes: the distances form of the single-series
// path, or the extremes form of the multi-asset path.
using kernels::true_range::Range;

struct IndicatorState {
    Window buffer;            // each bar's true range and its (VM+, VM-) pair; capacity = period
    Pair vm_sums{};           // running sums of VM+ and VM-
    Pair prev_low_high{};     // previous bar's low and high
    double prev_close = 0.0;
    double tr_sum = 0.0;      // running sum of the true ranges

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("buffer", &IndicatorState::buffer),
                               json::field("vm_sums", &IndicatorState::vm_sums),
                               json::field("prev_low_high", &IndicatorState::prev_low_high),
                               json::field("prev_close", &IndicatorState::prev_close),
                               json::field("tr_sum", &IndicatorState::tr_sum));
    }

    // An empty window of `period` zeros with bar 0 as the previous bar.
    static IndicatorState create(std::uint64_t period, double high0, double low0, double close0);

    // Bars 1 .. period into the window, their true ranges to tr[0 .. period)
    // when `tr` is not empty. Callers give more than `period` bars.
    static IndicatorState init_state(const common::Inputs<3>& in, std::uint64_t period, std::span<double> tr);

    // [vi_up, vi_down, tr], one value each per new bar (tr empty unless
    // selected). No new bars is NotEnoughData, series of unequal lengths
    // InvalidInputs; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});

    // A full window of at least one slot with its positions inside it.
    json::state_check::Verdict validate() const;
};

// The steady-state bars: vi_up and vi_down per bar, the true range into `tr` when not null.
void advance(IndicatorState& s, const double* high, const double* low, const double* close, std::size_t n,
             double* up, double* down, double* tr, Range range = Range::Distances);

// A saved pair as a pack, and back.
inline lp::Pack<2> pack_of(const Pair& p) { return lp::load<2>(p.data()); }
inline Pair pair_of(lp::Pack<2> v) {
    Pair p;
    lp::store<2>(p.data(), v);
    return p;
}

// A bar's vortex movements (VM+, VM-): one two-lane absolute difference of
// (high, low) and (previous low, previous high).
inline lp::Pack<2> movements(double high, double low, lp::Pack<2> prev_low_high) {
    return lp::abs(lp::Pack<2>{high, low} - prev_low_high);
}

// The computation after the checks: period >= 1 and at least period + 1 bars of equal length.
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, std::uint64_t p,
                                                   common::OptionalOutputs sel, Range range = Range::Distances);

// [vi_up, vi_down (n - p - 1 each), tr (n - 1 when selected)]. A period below
// 1 or NaN is InvalidOptions (before the data); fewer than p + 1 bars
// NotEnoughData; low or close of another length InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::vortex
