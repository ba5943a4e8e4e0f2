// Chande momentum oscillator of one series: over the last `period` one-step
// changes, the sum of the upward changes U and of the downward changes D,
// reported as ((U - D) * 100) / (U + D), unguarded. The sums run: each step
// adds the difference of the entering and the leaving change's part. n inputs
// give n - period - 1 outputs; the first belongs to input position period + 1.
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
#include "kernels/packs.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::cmo {

// One period of at least 1 (NaN fails: it would otherwise act as period 0);
// the shortest series is the period plus two.
struct Options : options::Period<2> {};

// The running sums over the window's changes.
struct State {
    double up_sum = 0.0;
    double down_sum = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("up_sum", &State::up_sum), json::field("down_sum", &State::down_sum));
    }

    // The sums over the changes x[1] - x[0] .. x[p] - x[p - 1], added in
    // index order. Reads x[0] .. x[p] (internal error when shorter).
    static State init_state(common::Slice series, std::uint64_t period);

    // Any pair of sums can be continued.
    json::state_check::Verdict validate() const { return std::nullopt; }
};

// The upward part of a change d, exact: maxNum(d, 0), so a NaN change
// counts 0 and a -0.0 stays -0.0; the downward part is part(-d). On a double
// or lane by lane on a lane pack: a compare and a select, never a branch on
// the sign of the change.
template <class P>
inline P part(P d) {
    return kernels::lane_packs::max_num_zero(d);
}

// What the entering change c_in and the leaving change c_out move the sums
// by: up by part(c_in) - part(c_out), down by part(-c_in) - part(-c_out).
// Needs no running value, so the lanes form it along time.
template <class P>
inline void moves(P c_in, P c_out, P& up_move, P& down_move) {
    up_move = part(c_in) - part(c_out);
    down_move = part(-c_in) - part(-c_out);
}

// The oscillator of the sums, unguarded (NaN when both sums are 0) and
// unclamped.
template <class P>
inline P oscillator(P up, P down) {
    return ((up - down) * 100.0) / (up + down);
}

// One step of the lanes: the sums take their moves.
template <class P>
inline P step(P& up, P& down, P up_move, P down_move) {
    up = up + up_move;
    down = down + down_move;
    return oscillator(up, down);
}

// The single series keeps {up, down} side by side in one pack and takes the
// parts of {d, -d} at once: per sum the same operations as `moves` and
// `step`, half the instructions.
using Parts = kernels::lane_packs::Pack<2>;
inline Parts parts(double d) { return part(Parts{d, -d}); }
inline double step(Parts& sums, double c_in, double c_out) {
    sums = sums + (parts(c_in) - parts(c_out));
    return oscillator(sums[0], sums[1]);
}

// The steady-state run: `w` holds period + 1 history values followed by n new
// ones; writes n outputs and leaves `s` after the last.
void advance(const double* w, double* out, std::size_t n, std::size_t period, State& s);

struct IndicatorState {
    ring_buffer::SlidingWindow real;  // the last period + 1 inputs, oldest first
    State state;
    std::uint64_t period = 0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("real", &IndicatorState::real), json::field("state", &IndicatorState::state),
                               json::field("period", &IndicatorState::period));
    }

    // The state after a run over `series`: a copy of its last period + 1
    // values and the sums (internal error when the series is shorter).
    static IndicatorState create(common::Slice series, std::uint64_t period, const State& sums);

    // One output per new value. An empty slice is NotEnoughData, a window
    // that does not match the period InvalidIndicatorState; both leave the
    // state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // Period at least 1 and a window of exactly period + 1 values.
    json::state_check::Verdict validate() const;
};

// A period below 1 or NaN is InvalidOptions (tested first); a series shorter
// than p + 2 (saturating) is NotEnoughData. Outputs: [cmo] of n - p - 1 values.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::cmo
