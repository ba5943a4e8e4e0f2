// Cyber-cycle Fisher transform of one series: the trend mode's bar (the
// homodyne, the cyber cycle with fixed or adaptive smoothing, the decaying
// peak), then the cycle normalised by the peak (x 0.35), smoothed with 0.65
// of the last value, clamped to [-0.999, 0.999] by compare and select (a NaN
// stays NaN) and turned into ln((v + 1) / (1 - v)) / 2; the signal is the
// previous Fisher value. The first output is for input 55.
#pragma once
#include <cmath>
#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/types.hpp"
#include "indicators/trendmode/trendmode.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/lane_ln.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::ccfisher {

namespace hd = homodynediscriminator;
namespace cc = cybercycle;
namespace tm = trendmode;

inline constexpr std::size_t input_count = 1;
inline constexpr std::size_t warm_up_length = tm::warm_up_length;

// The trend mode's option facts: alpha in [0, 1) (0: adaptive), tested
// before the data; the same warm-up.
using Options = tm::Options;

struct Bar {
    double fisher, signal, trendmode, cycle, peak;
};

// Where a bar's outputs go (null: not selected).
struct Areas {
    double* fisher;
    double* signal;
    double* trendmode;
    double* cycle;
    double* peak;
    void put(std::size_t i, const Bar& b) const {
        fisher[i] = b.fisher;
        signal[i] = b.signal;
        if (trendmode) trendmode[i] = b.trendmode;
        if (cycle) cycle[i] = b.cycle;
        if (peak) peak[i] = b.peak;
    }
};

struct State {
    hd::State hd;
    cc::State cc;
    double pk = 0.0;
    double val1 = 0.0;
    double fish = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("hd", &State::hd), json::field("cc", &State::cc),
                               json::field("pk", &State::pk), json::field("val1", &State::val1),
                               json::field("fish", &State::fish));
    }
    json::state_check::Verdict validate() const {
        if (auto v = hd.validate()) return v;
        return cc.validate();
    }

    // After the cyber cycle and the peak of a bar: the Fisher steps. The
    // lane paths (Lanes) fuse the 0.35 product into the smoothing and take
    // the lane logarithm, as the lane arithmetic is defined; the single
    // series rounds the product and calls the C library's log. Both clamp
    // by compare and select, so a NaN stays NaN.
    template <bool Lanes = false>
    Bar fisher_step(const tm::Bar& t) {
        double v;
        if constexpr (Lanes) {
            const double q = pk > 0.0 ? t.cycle / pk : 0.0;
            v = std::fma(q, 0.35, val1 * 0.65);
        } else {
            const double n = pk > 0.0 ? (t.cycle / pk) * 0.35 : 0.0;
            v = n + val1 * 0.65;
        }
        v = v < -0.999 ? -0.999 : v;
        v = v > 0.999 ? 0.999 : v;
        val1 = v;
        const double r = (v + 1.0) / (1.0 - v);
        const double f = (Lanes ? math::lane_ln(r) : std::log(r)) * 0.5;
        const double signal = fish;
        fish = f;
        return {f, signal, t.trendmode, t.cycle, t.peak};
    }

    // Bars 0 .. 55, writing the outputs of bar 55 to element 0 of each area.
    static State init_state(common::Slice prices, const Areas& out, double alpha);
};

// The bar step over prices[0 .. n), output i of each area for price i.
void run_ccfisher(const double* prices, std::size_t n, State& state, const cc::Multipliers& m, const Areas& out,
                  double alpha);

struct IndicatorState {
    double alpha = 0.0;
    cc::Multipliers multipliers{0.0, 0.0, 0.0};
    State state;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("alpha", &IndicatorState::alpha),
                               json::field("multipliers", &IndicatorState::multipliers),
                               json::field("state", &IndicatorState::state));
    }
    // The rings as the state wants them; alpha in [0, 1) as the option test
    // allows, and the multipliers it makes (zeros in adaptive mode).
    json::state_check::Verdict validate() const;

    // [fisher, signal, trendmode, cycle, peak] per new value; an empty slice
    // is NotEnoughData.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});
};

Areas areas_of(common::Outputs& o, std::size_t from);

// Outputs [fisher, signal, trendmode, cycle, peak] and the state; options
// [alpha], 0 <= alpha < 1 (0: adaptive).
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::ccfisher
