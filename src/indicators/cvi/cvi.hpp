// Chaikin volatility: the high - low range of each bar, floored at the double
// epsilon and smoothed exponentially, reported as the percentage change of
// the smoothed range against its value `period` bars earlier. The ring holds
// the last `period` smoothed ranges; the slot the next bar overwrites is the
// value `period` bars back.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/common.hpp"
#include "core/state_record.hpp"
#include "core/options.hpp"
#include "json/state_check.hpp"
#include "json/json.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"
#include "core/types.hpp"

namespace kelvox::indicators::cvi {

inline constexpr double range_floor = 2.220446049250313e-16;

using ring_buffer::single_buffer::Buffer;

namespace lp = kernels::lane_packs;

// The steps of a bar, each written once for a double (the single series) and
// a lane pack (the lanes). D is either.

// Range of a bar, floored: a NaN difference gives the floor. On a positive
// floor maxNum and the maximum instruction with the floor second agree; a
// double takes maxNum (compiled to a branch that the data predicts, faster
// in the single-series loop at short periods), a pack the instruction.
template <class D>
inline D range_of(D high, D low) {
    if constexpr (std::is_same_v<D, double>)
        return lp::max_num(high - low, range_floor);
    else
        return lp::max_or_second(high - low, lp::splat<D>(range_floor));
}
// Smoothed range: alpha * range rounded on its own, then one fused step.
template <class D>
inline D smooth(D prev, D one_minus_alpha, D alpha, D range) {
    return lp::fma(prev, one_minus_alpha, alpha * range);
}
// Percentage change against the value `period` bars back.
template <class D>
inline D change(D now, D old) {
    return ((now - old) / old) * lp::splat<D>(100.0);
}

// The minimum length: twice the option, truncated (3.5 needs 7 bars).
inline std::uint64_t min_len(double v) { return math::to_period(v + v); }

// One period of at least 1; the shortest series is twice the option as
// given, truncated.
struct Options {
    static constexpr std::size_t count = 1;
    struct Params {
        std::uint64_t period = 0;
        std::uint64_t min_len = 0;  // from the option as given
    };
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }
    static Params parse(std::span<const double> o) { return {math::to_period(o[0]), cvi::min_len(o[0])}; }
    static std::uint64_t min_len(const Params& p) { return p.min_len; }
    static math::MinLen min_data(std::span<const double> o) { return math::widen(cvi::min_len(o[0])); }
};

// alpha = 2 / (p + 1) and 1 - alpha.
inline std::array<double, 2> multipliers(std::uint64_t p) {
    const double alpha = 2.0 / (static_cast<double>(p) + 1.0);
    return {alpha, 1.0 - alpha};
}

struct BufferExt {
    // The warm-up ring of capacity p over bars 0 .. 2p - 2 (fewer when the
    // series are shorter); the first bar is smoothed against itself.
    static Buffer<double> init_state(const common::Inputs<2>& inputs, std::uint64_t p);
};

// The last `period` smoothed ranges and the multipliers alpha, 1 - alpha.
struct IndicatorState : core::WithMultiplier<Buffer<double>, std::array<double, 2>> {
    // One value per new bar. No new bars is NotEnoughData, bars of unequal
    // lengths InvalidInputs; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs sel = {});

    // Refuses a ring the steady-state step could not use, and multipliers
    // other than those of its period.
    json::state_check::Verdict validate() const;
};

// Whether a ring of smoothed ranges can carry the steady-state step: at
// least one slot, slots matching the capacity, positions inside it, full.
json::state_check::Verdict check_ring(const Buffer<double>& ring);

// The steady-state step over n bars, writing one value each. The ring must be
// usable (checked by the caller).
void stream(Buffer<double>& ring, const double* high, const double* low, double* out, std::size_t n, double alpha,
            double one_minus_alpha);

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::cvi
