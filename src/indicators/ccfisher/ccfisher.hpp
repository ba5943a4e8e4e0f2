// Cyber-cycle Fisher transform of one series: the trend mode's bar (the
// homodyne, the cyber cycle with fixed or adaptive smoothing, the decaying
// peak), then the cycle normalised by the peak (x 0.35), smoothed with 0.65
// of the last value, clamped to [-0.999, 0.999] by compare and select (a NaN
// stays NaN) and turned into ln((v + 1) / (1 - v)) / 2; the signal is the
// previous Fisher value. The first output is for input 55.
#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "indicators/cybercycle/cybercycle.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator.hpp"
#include "indicators/trendmode/trendmode.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::ccfisher {

namespace hd = homodynediscriminator;
namespace cc = cybercycle;
namespace tm = trendmode;

inline constexpr std::size_t warm_up_length = tm::warm_up_length;

// The trend mode's option facts: alpha in [0, 1) (0: adaptive), tested
// before the data; the same warm-up.
using Options = tm::Options;

// Where a bar's outputs go: fisher, signal, trendmode, cycle, peak (null:
// not selected).
using Areas = std::array<double*, 5>;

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
};

struct IndicatorState;

// The cyber-cycle Fisher transform in the cycle shape: the trend mode's bar
// (trendmode::BarShape), then the Fisher steps: the cycle normalised by the
// peak, smoothed, clamped by compare and select (a NaN stays NaN) and turned
// into half its log odds. The lane paths fuse the 0.35 product into the
// smoothing and take the lane logarithm, as the lane arithmetic is defined;
// the single series rounds the product and calls the C library's log.
struct Shape : tm::BarShape<Shape, State> {
    using Lane = State;
    using Options = ccfisher::Options;
    using IndicatorState = ccfisher::IndicatorState;
    static constexpr std::size_t values = 5, carried = 5, outputs = 5;
    static std::array<double*, 5> fields(State& s) {
        return {&s.cc.cycle_prev, &s.cc.cycle_prev2, &s.pk, &s.val1, &s.fish};
    }
    using BarShape::constants;
    static std::array<double, 4> constants(const Options::Params& p, const State&) {
        return BarShape::constants(p.alpha, p.multipliers);
    }
    // Hands out [fisher, signal, trendmode, cycle, peak].
    template <class D, class M>
    static void unit_step(std::array<D, 5>& v, const std::array<D, 4>& f, const std::array<D, 2>& s,
                          std::array<D, 5>& y, M m) {
        namespace lp = kernels::lane_packs;
        const auto k = [](double c) { return lp::splat<D>(c); };
        std::array<D, 3> t{v[0], v[1], v[2]}, bar;
        trend(t, f, s, bar);
        v[0] = t[0];
        v[1] = t[1];
        v[2] = t[2];
        const D pk = t[2], cycle = bar[1];
        D &val1 = v[3], &fish = v[4];
        D w;
        if constexpr (M::lanes)
            w = lp::fma(lp::select(pk > k(0.0), cycle / pk, k(0.0)), k(0.35), val1 * k(0.65));
        else
            w = lp::select(pk > k(0.0), (cycle / pk) * k(0.35), k(0.0)) + val1 * k(0.65);
        w = lp::select(w < k(-0.999), k(-0.999), w);
        w = lp::select(w > k(0.999), k(0.999), w);
        val1 = w;
        const D fisher = m.ln((w + k(1.0)) / (k(1.0) - w)) * k(0.5);
        y = {fisher, fish, bar[0], bar[1], bar[2]};
        fish = fisher;
    }
};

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

// Outputs [fisher, signal, trendmode, cycle, peak] and the state; options
// [alpha], 0 <= alpha < 1 (0: adaptive).
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::ccfisher
