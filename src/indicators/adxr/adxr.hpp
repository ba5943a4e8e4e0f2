// ADX rating: the mean of the current ADX and the ADX of p - 1 bars earlier,
// (adx + old) * 0.5, the past ADX values kept in a ring of p - 1 slots. n bars
// give n - 3p + 3 values; the first belongs to bar 3p - 3 and averages the
// ADX of that bar with ADX's warm-up mean (the ADX of bar 2p - 2). Optional
// outputs: adx, dx, the average true range and the true range, as ADX has
// them. A ring needs a slot, so the period must be at least 2.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/adx/adx.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"

namespace kelvox::indicators::adxr {

// One period of at least 2 (a ring needs a slot); the shortest series is
// 3(p - 1) + 1 without wrapping (0 for a period of 0, which no path runs;
// min_data exact, 1 for p = 1).
struct Options : options::Period<0> {
    static bool valid(std::span<const double> o) { return o[0] >= 2.0; }
    static std::uint64_t min_len(const Params& p) {
        return p.period == 0 ? 0 : math::sat_add(math::sat_mul(p.period - 1, 3), 1);
    }
    static math::MinLen min_data(std::span<const double> o) {
        const std::uint64_t p = math::to_period(o[0]);
        return p == 0 ? math::MinLen{0} : math::widen(p - 1) * 3 + 1;
    }
};

using Ring = ring_buffer::single_buffer::generic_buffer::Buffer<double>;

// Where the bars' values go (null: not written).
struct Targets {
    double* adxr = nullptr;
    double* adx = nullptr;
    double* dx = nullptr;
    double* atr = nullptr;
    double* tr = nullptr;
};

struct State {
    adx::State adx_state;
    Ring buffer;  // the ADX of the last p - 1 bars; full, the oldest at `index`

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("adx_state", &State::adx_state), json::field("buffer", &State::buffer));
    }

    // The warm-up over bars 0 .. 3p - 4 (callers pass p >= 2 and at least
    // 3p - 3 bars): ADX's warm-up, then p - 2 ADX steps; the ring holds the
    // ADX of bars 2p - 2 .. 3p - 4 in slots 0 .. p - 2. Optional outputs are
    // written for the bars they cover (adx at i - 2p + 1, dx and atr at
    // i - p, tr at i - 1); out.adxr is not read.
    static State init_state(common::Slice high, common::Slice low, common::Slice close, std::uint64_t period,
                            const Targets& out, std::size_t tr_len);

    // A ring of at least one slot, full, with its positions inside it.
    json::state_check::Verdict validate() const;
    // The same test without the message, for every step call.
    bool usable() const {
        return buffer.capacity >= 1 && buffer.vals.size() == buffer.capacity && buffer.index < buffer.capacity &&
               buffer.prev_idx < buffer.capacity && buffer.count == buffer.capacity;
    }
};

// The ADXR step over `count` bars from `st` (its ring as validate() wants
// it) with the multipliers (m, 1 - m).
State cycle(const double* high, const double* low, const double* close, std::size_t count, State st,
            const atr::Multipliers& m, const Targets& out);

struct IndicatorState : atr::WilderRecord<State> {
    // [adxr, adx, dx, atr, tr], one value of each per new bar, the last four
    // empty unless optional output 0 .. 3 selects them. No new bars is
    // NotEnoughData, low or close of another length InvalidInputs; both leave
    // the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});

    // The ring as State wants it, and the multipliers of its period (one
    // more than the ring's slots).
    json::state_check::Verdict validate() const;
};

// [adxr (n - 3p + 3 values), adx (n - 2p + 1), dx and atr (n - p), tr
// (n - 1); each optional one only when selected]. A period below 2 (a ring
// without a slot) or NaN is InvalidOptions; fewer than 3p - 2 bars
// (saturating) NotEnoughData; low or close of another length InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::adxr
