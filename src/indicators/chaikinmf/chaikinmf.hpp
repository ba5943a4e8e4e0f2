// Chaikin money flow: each bar's volume weighted by where the close lies in
// the bar's range (-1 at the low, +1 at the high), summed over the last
// `period` bars and divided by the window's volume. The ring holds the pair
// [money flow volume, volume] per bar; the two sums run together.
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
#include "kernels/packs.hpp"
#include "math/period.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"

namespace kelvox::indicators::chaikinmf {

// One period of at least 1; the shortest series is the period plus one.
using Options = options::Period<1>;
inline constexpr double range_floor = 2.220446049250313e-16;

// A bar's [money flow volume, volume], and their sums, saved as arrays.
using Pair = json::Numbers<2>;
using Ring = ring_buffer::single_buffer::Buffer<Pair>;

// A bar's money flow volume: ((c - l) - (h - c)) / max(h - l, floor) times
// the volume; a NaN, zero or negative range divides by the floor. D is a
// double or a lane pack (the packed maximum takes the floor on NaN and on a
// tie, as the scalar one does with a positive floor).
template <class D>
inline D flow_volume(D high, D low, D close, D volume, D floor) {
    const D a = close - low;
    const D b = high - close;
    const D r = high - low;
    const D n = a - b;
    const D d = kernels::lane_packs::max_or_second(r, floor);
    return volume * (n / d);
}
inline double flow_volume(double high, double low, double close, double volume) {
    return flow_volume<double>(high, low, close, volume, range_floor);
}

struct IndicatorState {
    Ring buffer;    // [money flow volume, volume] of the last `period` bars
    Pair sums{};    // their running sums

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("buffer", &IndicatorState::buffer),
                               json::field("sums", &IndicatorState::sums));
    }

    // Bars 0 .. period - 1 pushed and summed; the ring ends full at index 0.
    static IndicatorState init_state(const common::Inputs<4>& in, std::uint64_t period);

    // [cmf], one value per new bar. No new bars is NotEnoughData, series of
    // unequal lengths InvalidInputs; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<4>& inputs, common::OptionalOutputs sel = {});

    // A full ring of at least one slot with its positions inside it.
    json::state_check::Verdict validate() const;
};

// The full-window bars: sums + (new - leaving) per lane, then the money flow
// sum over the volume sum, unguarded.
void advance(IndicatorState& s, const double* high, const double* low, const double* close, const double* volume,
             std::size_t n, double* out);

// The full-window bars from precomputed money flow volumes and volumes (the
// same sums, in the same order, as `advance`): the multi-period path takes
// each bar's pair once for all its periods. With `floored_volume` (that
// path's own rule) the money flow sum is divided by max(volume sum, floor),
// NaN giving the floor, so a window without volume gives 0, not NaN.
void slide(IndicatorState& s, const double* mf, const double* volume, std::size_t n, double* out,
           bool floored_volume = false);

// The computation after the checks: at least period + 1 bars of equal length, period >= 1.
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<4>& inputs, std::uint64_t period);

// [cmf (n - period values)]. A period below 1 or NaN is InvalidOptions (before
// the data); fewer than period + 1 bars NotEnoughData; another series of
// another length InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::chaikinmf
