// Aroon: how many bars ago a pair of high and low series made the highest
// high and the lowest low of the last period + 1 bars. aroon_up is
// multiplier * (period - age of the highest high), aroon_down the same for the
// lowest low, multiplier = 100 / period. n bars give n - period values, the
// first belonging to bar period. The running state (the two extremes and
// their ages) is the Aroon family's: the oscillator (aroonosc) runs on it too.
#pragma once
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
#include "kernels/window_extremum.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::aroon {

// One period of at least 1 (the oscillator's too); the shortest series is
// the period plus one.
struct Options : options::Period<1> {};

// The factor of the ages, 100 / period.
inline double multiplier_for(std::uint64_t period) { return 100.0 / static_cast<double>(period); }

// The lowest low and the highest high of the window of the last bar (its
// period + 1 bars), each with its age (`trail`: bars since its newest
// occurrence, 0 to period). The oscillator warms up with the extremes of
// bars 0 to period - 1 (Range::first); AROON starts from the first bar's
// values, both of age `period` (Range::seed), so that its first step
// searches both whole windows.
using State = kernels::window_extremum::Range;

// Where a run writes, element j for bar period + j of the window arrays; null
// for an output not produced.
struct Sinks {
    double* osc = nullptr;
    double* down = nullptr;
    double* up = nullptr;
};

// The steps over bars period .. period + steps - 1 of `high` and `low`, whose
// first `period` values are history. Per bar and side: while the extreme is
// younger than the period a value at or beyond it takes over (the newest bar
// wins ties); otherwise the bar's window is searched again (one value at a
// time up to period 4, in blocks of 4 up to 29, of 8 beyond). Ordered
// comparisons throughout, so a NaN bar never takes over in a step. Writes
// down = multiplier * (period - low age), up likewise, osc = up - down.
void run(const double* high, const double* low, std::size_t steps, std::uint64_t period, double multiplier,
         State& st, const Sinks& out);

// The resumable state of AROON (Osc false) and of the oscillator (Osc true):
// the same record, with the outputs of its module.
template <bool Osc>
struct TrackState {
    ring_buffer::SlidingWindow high;  // the last `period` highs, oldest first
    ring_buffer::SlidingWindow low;   // the last `period` lows, oldest first
    State state;
    std::uint64_t period = 0;
    double multiplier = 0.0;  // 100 / period
    kernels::window_extremum::RangeCandidates candidates{};  // working memory beside the windows, not saved

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("high", &TrackState::high), json::field("low", &TrackState::low),
                               json::field("state", &TrackState::state), json::field("period", &TrackState::period),
                               json::field("multiplier", &TrackState::multiplier));
    }

    // The state after a run over the whole series: copies their last
    // `period` values (the series must hold that many).
    static TrackState create(std::span<const double> high, std::span<const double> low, const State& st,
                             std::uint64_t period, double multiplier);

    // Continues both series: AROON [aroon_down, aroon_up]; the oscillator
    // [aroonosc, aroon_down, aroon_up] with the unselected optional ones
    // empty. No new bars is NotEnoughData, new series of different lengths
    // InvalidInputs; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs sel = {});

    // A restored state continues only with period >= 1, `period` values in
    // each window and ages within the window, at most the period (what every
    // call checks), and the multiplier of its period.
    json::state_check::Verdict check_windows() const;
    json::state_check::Verdict validate() const;
};

using IndicatorState = TrackState<false>;

// The computation after the option and length checks: the outputs of
// `Osc`'s module for period p and the state.
template <bool Osc>
std::pair<common::Outputs, TrackState<Osc>> compute(const common::Inputs<2>& inputs, std::uint64_t period,
                                                    common::OptionalOutputs sel);

// Outputs [aroon_down, aroon_up]; optional outputs are ignored.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::aroon
