// True-range volatility index: the true range smoothed by an EMA of the
// whole period P, reported as the percentage change of the EMA against its
// value P bars earlier. The ring holds the last P EMAs; the slot the next bar
// overwrites is the one P bars back.
#pragma once
#include <array>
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
#include "math/period.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"

namespace kelvox::indicators::trvi {

// One period of at least 1; the shortest series is trunc(period + period),
// from the option as given (2.5 needs 5 bars).
struct Options {
    static constexpr std::size_t count = 1;
    struct Params {
        std::uint64_t period = 0;
        std::uint64_t min_len = 0;
    };
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }
    static Params parse(std::span<const double> o) { return {math::to_period(o[0]), doubled(o[0])}; }
    static std::uint64_t min_len(const Params& p) { return p.min_len; }
    static math::MinLen min_data(std::span<const double> o) { return math::widen(doubled(o[0])); }

private:
    static std::uint64_t doubled(double period) { return math::to_period(period + period); }
};

using Ring = ring_buffer::single_buffer::Buffer<double>;

// Which true range a path takes: the distances form of the single-series
// path, or the extremes form of the multi-asset path.
using kernels::true_range::Range;

// (alpha, beta) = (2 / (P + 1), 1 - alpha).
inline std::array<double, 2> multipliers_for(std::uint64_t p) {
    const double alpha = 2.0 / (static_cast<double>(p) + 1.0);
    return {alpha, 1.0 - alpha};
}

struct State {
    Ring buffer;              // the EMAs of the last P bars
    double prev_close = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("buffer", &State::buffer), json::field("prev_close", &State::prev_close));
    }

    // Bars 0 .. 2P - 2 (bar 0 gives only its close; the first EMA smooths the
    // first true range with itself). The true ranges and EMAs go to the
    // tails of `tr` and `ema` (slot length - n + bar) where those have slots.
    static State init_state(const common::Inputs<3>& in, std::uint64_t p, std::span<double> tr, std::span<double> ema);

    json::state_check::Verdict validate() const { return std::nullopt; }
};

// Optional output windows of a run of steps; `skip` leading steps write no
// EMA (period 1, whose first steady bar's EMA has no slot).
struct Optional {
    double* tr = nullptr;
    double* ema = nullptr;
    std::size_t skip = 0;
};

// The steady-state bars: one value per bar into `out`.
void cycle(State& s, const double* high, const double* low, const double* close, std::size_t n, double* out,
           const Optional& opt, double alpha, double beta, Range range = Range::Distances);

struct IndicatorState {
    State state;
    std::array<double, 2> multiplier{};  // alpha, beta

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state),
                               json::field("multiplier", &IndicatorState::multiplier));
    }

    // [trvi, tr, ema], one value each per new bar (tr and ema empty unless
    // selected). No new bars is NotEnoughData, series of unequal lengths
    // InvalidInputs; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});

    // A ring of at least one slot with its positions inside it, and the
    // multipliers of its capacity (the period).
    json::state_check::Verdict validate() const;
};

// The computation after the checks: P >= 1 and at least 2P bars of equal length.
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, std::uint64_t p,
                                                   common::OptionalOutputs sel, Range range = Range::Distances);

// [trvi (n - 2P + 1), tr (n - 1), ema (n - P - 1), the last two when
// selected]. A period below 1 or NaN is InvalidOptions (before the data);
// fewer than trunc(2 period) bars NotEnoughData; low or close of another
// length InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::trvi
