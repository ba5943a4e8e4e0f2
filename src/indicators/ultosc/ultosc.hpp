// Ultimate oscillator: the buying pressure (close above the true low) of each
// bar against its true range, summed over a short, a medium and a long window
// and blended 4 : 2 : 1 into a value scaled to 0 .. 100. One ring of capacity
// `long` holds both series; the short and medium windows read their leaving
// values further inside it, so a bar costs the same at any period.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"
#include "ring_buffer/multi_buffer/multi_buffer.hpp"

namespace kelvox::indicators::ultosc {

// The double nearest 100 / 7.
inline constexpr double scale = 14.285714285714286;

using Ring = ring_buffer::multi_buffer::MultiBuffer<double, 2>;
// The short and the medium window's sums side by side, saved as [short, medium].
using Pair = json::Numbers<2>;

// The three truncated periods.
struct Periods {
    std::uint64_t short_period = 0, medium_period = 0, long_period = 0;
};

// Options [short, medium, long], compared as given: 1 <= short <= medium <=
// long, so that NaN anywhere fails and 2.5 < 2.7 counts although both
// truncate to 2. The shortest series is long + 1 bars.
struct Options {
    static constexpr std::size_t count = 3;
    using Params = Periods;
    static bool valid(std::span<const double> o) { return o[0] >= 1.0 && o[1] >= o[0] && o[2] >= o[1]; }
    static Params parse(std::span<const double> o) {
        return {math::to_period(o[0]), math::to_period(o[1]), math::to_period(o[2])};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.long_period, 1); }
    static math::MinLen min_data(std::span<const double> o) { return math::widen(math::to_period(o[2])) + 1; }
};

// One bar's buying pressure and true range against the previous close; the
// true low and high ignore a NaN operand.
struct Pressure {
    double bp, tr;
};
inline Pressure pressure(double high, double low, double close, double prev_close) {
    const double lo = kernels::lane_packs::min_num(low, prev_close);
    const double hi = kernels::lane_packs::max_num(high, prev_close);
    return {close - lo, hi - lo};
}

// The single-series blend: the sums scaled by 4 and 2 before their division,
// the short and medium terms added first, 100 / 7 last.
inline double oscillator(double bp_s, double tr_s, double bp_m, double tr_m, double bp_l, double tr_l) {
    return (bp_l / tr_l + ((4.0 * bp_s) / tr_s + (2.0 * bp_m) / tr_m)) * scale;
}

struct State {
    Ring buffer;              // channel 0 buying pressure, channel 1 true range; capacity = long
    Pair bp_sums_2x{};        // short, medium window sums of the buying pressure
    Pair tr_sums_2x{};        // the same of the true range
    double bp_long_sum = 0.0;
    double tr_long_sum = 0.0;
    double prev_close = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("buffer", &State::buffer), json::field("bp_sums_2x", &State::bp_sums_2x),
                               json::field("tr_sums_2x", &State::tr_sums_2x),
                               json::field("bp_long_sum", &State::bp_long_sum),
                               json::field("tr_long_sum", &State::tr_long_sum),
                               json::field("prev_close", &State::prev_close));
    }

    // An empty ring of `capacity` zeros, no sums, the first close.
    static State create(std::uint64_t capacity, double first_close);

    // Bars 0 .. long (bar 0 only gives the first previous close): writes
    // ultosc[0] for bar long and tr, bp positions 0 .. long - 1 where those
    // spans are not empty. Callers give at least long + 1 bars.
    static State init_state(const common::Inputs<3>& in, const Periods& p, std::span<double> ultosc,
                            std::span<double> tr, std::span<double> bp);

    json::state_check::Verdict validate() const { return std::nullopt; }
};

struct IndicatorState {
    State state;
    std::array<std::uint64_t, 2> periods{};  // short, medium; long is the ring's capacity

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state),
                               json::field("periods", &IndicatorState::periods));
    }

    // [ultosc, tr, bp], one value each per new bar (tr and bp empty unless
    // selected). No new bars is NotEnoughData, series of unequal lengths
    // InvalidInputs; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});

    // A full ring of at least one slot, positions inside it, and
    // 1 <= short <= medium <= capacity.
    json::state_check::Verdict validate() const;
};

// The steady-state bars of a full ring: one value per bar into `out`, and the
// bar's true range and buying pressure into `tr` and `bp` when not null.
void advance(State& s, std::uint64_t short_period, std::uint64_t medium_period, const double* high, const double* low,
             const double* close, std::size_t n, double* out, double* tr, double* bp);

// The steady-state bars from buying pressures and true ranges taken before
// (the same sums, in the same order, as `advance`); `last_close` becomes the
// state's previous close. The multi-option path takes each bar's pair once
// for all its option sets.
void slide(State& s, std::uint64_t short_period, std::uint64_t medium_period, const double* bp, const double* tr,
           double last_close, std::size_t n, double* out);

// The computation after the checks: at least long + 1 bars of equal length,
// 1 <= short <= medium <= long.
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, const Periods& p,
                                                   common::OptionalOutputs sel);

// [ultosc (n - long values), tr, bp (n - 1 values each when selected)].
// Options out of order, below 1 or NaN are InvalidOptions; fewer than long + 1
// bars NotEnoughData; low or close of another length InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::ultosc
