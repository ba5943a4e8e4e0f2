// Triangular moving average of one series: the mean of the last `period`
// inputs weighted 1, 2, ..., 2, 1 (rising to the middle and falling again),
// carried as three running sums so each input costs the same whatever the
// period. n inputs give n - p + 1 outputs, the first for position p - 1.
//
// With h = p / 2, c = p - h and r = h + 1, the weights sum to c * (h + 1),
// the trail part of a window is its positions 0 .. c - 1 (each loses one unit
// of weight when the window moves on) and its lead part r .. p - 1 (each gains
// one). Periods 1 and 2 have no lead part: period 1 outputs each input, and
// period 2 the mean of the last two, with the sums kept as the window's own
// (nothing for period 1; the previous input in the weighted and the trail sum
// for period 2).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::trima {

// The working form of one period.
struct Params {
    std::uint64_t lead_offset = 0;   // r: window offset of the value that leaves the lead part
    std::uint64_t trail_offset = 0;  // c: window offset of the value that joins the trail part
    double multiplier = 0.0;         // 1 / (c * (h + 1)), from the whole-number product
    std::uint64_t period = 0;
};
// For a period of at least 1 (a period of 0 gives all zeros).
Params params_for(std::uint64_t period);

// One period of at least 1, in the working form above; the shortest series
// is the period itself.
struct Options : options::Period<0> {
    using Params = trima::Params;
    static Params parse(std::span<const double> o) { return params_for(math::to_period(o[0])); }
    static std::uint64_t min_len(const Params& p) { return p.period; }
};

// The running sums over the p - 1 newest inputs z_0 .. z_(p-2) (oldest first),
// which become positions 0 .. p - 2 of the next window.
struct State {
    double weight_sum = 0.0;  // sum of w_k * z_k, w_k = min(k + 1, p - k)
    double lead_sum = 0.0;    // sum of z_k over k = r .. p - 2
    double trail_sum = 0.0;   // sum of z_k over k = 0 .. c - 1

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("weight_sum", &State::weight_sum), json::field("lead_sum", &State::lead_sum),
                               json::field("trail_sum", &State::trail_sum));
    }
    // Plain sums: always usable.
    json::state_check::Verdict validate() const { return std::nullopt; }

    // The sums over the first min(p - 1, n) values, added oldest first from
    // 0.0. Period 1 or an empty series gives zeros. Never fails.
    static State init_state(std::span<const double> values, std::uint64_t period);
};

struct IndicatorState {
    ring_buffer::SlidingWindow real;  // the p - 1 newest inputs, oldest first
    State state;
    double multiplier = 0.0;
    std::uint64_t period = 0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("real", &IndicatorState::real), json::field("state", &IndicatorState::state),
                               json::field("multiplier", &IndicatorState::multiplier),
                               json::field("period", &IndicatorState::period));
    }

    // The state of a finished run over `values`: keeps a copy of their last
    // p - 1. A period of 0, or fewer than p - 1 values, is an internal error.
    static IndicatorState create(std::span<const double> values, State state, std::uint64_t period,
                                 double multiplier);

    // The continuation reads p - 1 kept inputs: a period of 0 or a window of
    // another length is refused, and so is a multiplier other than the
    // period's.
    json::state_check::Verdict validate() const;

    // One output per new input, with the stored multiplier; an empty slice is
    // NotEnoughData, a state whose window does not match its period
    // InvalidIndicatorState; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});
};

// The steady step shared by every path: `v` holds p - 1 history values then
// `count` new ones; writes `count` outputs and returns the sums. Every window
// read stays inside v[0 .. p - 1 + count).
State advance(const double* v, double* out, std::size_t count, const Params& p, State s);

// Outputs [trima] and the state. The selection is not read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::trima
