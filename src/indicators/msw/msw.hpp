// Sine wave of one series at a fixed period: a one-bin discrete Fourier
// transform at the frequency 1 / period over the `period` newest values,
// slid by one complex multiply-add per value; the outputs are the sine of
// the bin's phase (+ pi / 2) and the sine 45 degrees ahead of it. The first
// `period` inputs seed the bin; n inputs give n - period outputs.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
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
#include "kernels/sine_phase.hpp"
#include "kernels/cycle_lanes.hpp"
#include "kernels/lane_math.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::msw {

// One period of at least 1; the shortest series is the period plus one.
using Options = options::Period<1>;

using kernels::sine_phase::half_pi;
using kernels::sine_phase::phase_of;
using kernels::sine_phase::pi;
using kernels::sine_phase::quarter_pi;
using kernels::sine_phase::two_pi;

// 1 / period, the factor of every angle; every path takes it from here.
inline double inv_period_for(std::uint64_t period) { return 1.0 / static_cast<double>(period); }

// (cosine twiddles, sine twiddles) of a period: entry i for the window value
// i (oldest first) at the angle (1 / period) * ((period - 1 - i) * 2 pi).
std::pair<std::vector<double>, std::vector<double>> precompute_twiddles(std::uint64_t period, double inv_period);

// The bin's rotation per step, (wr, wi) = (cos, sin) of inv_period * 2 pi.
std::pair<double, double> rotation(double inv_period);

// The dot product of a twiddle table with x[0 .. p): eight fused running
// sums over the whole blocks of eight, added in order, then the rest fused
// one by one; `four_products` (the single-series seed) adds the first four
// products left to right when 4 <= p < 8.
double warm_sum(const double* t, const double* x, std::size_t p, bool four_products);

struct State {
    double rp = 0.0;
    double ip = 0.0;
    double wr = 0.0;
    double wi = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("rp", &State::rp), json::field("ip", &State::ip),
                               json::field("wr", &State::wr), json::field("wi", &State::wi));
    }
    json::state_check::Verdict validate() const { return std::nullopt; }
};

struct IndicatorState {
    State state;
    ring_buffer::SlidingWindow real;  // the `period` newest inputs, oldest first
    std::uint64_t period = 0;
    std::vector<double> cos_twiddles;
    std::vector<double> sin_twiddles;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state),
                               json::field("real", &IndicatorState::real),
                               json::field("period", &IndicatorState::period),
                               json::field("cos_twiddles", &IndicatorState::cos_twiddles),
                               json::field("sin_twiddles", &IndicatorState::sin_twiddles));
    }

    // The state of the last `period` values of `data` (twiddles, seeded bin,
    // rotation); fewer values are an internal error.
    static IndicatorState create(common::Slice data, std::uint64_t period, double inv_period);

    // A period of 0, or a window or twiddle table of another length than the
    // period: what a continuation cannot run with (its guard, one test per
    // call whatever the period).
    json::state_check::Verdict check_lengths() const;

    // On restore, also twiddles or a rotation other than the period's.
    json::state_check::Verdict validate() const;

    // [msw_sine, msw_lead], one value each per new input; an empty slice is
    // NotEnoughData (state unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});
};

// The sine wave in the cycle shape (kernels/cycle_lanes.hpp): the bin is the
// unit's running values, the rotation its constants; each bar reads the
// value entering its window and the one leaving it (`period` values of
// history). The single-series path slides the bin as fma(wr, rp, -(ip wi))
// + d and takes the C library's arctangent and sines; the lanes slide it as
// fma(wr, rp, fma(-wi, ip, d)) and take the lane functions.
struct Shape {
    using Lane = State;
    using Options = msw::Options;
    using IndicatorState = msw::IndicatorState;
    static constexpr std::size_t values = 2, factors = 2, carried = 2, outputs = 2;
    template <class D>
    using Series = kernels::cycle_lanes::NoSeries;
    static std::array<double*, 2> fields(State& s) { return {&s.rp, &s.ip}; }
    static std::array<double, 2> constants(const Options::Params&, const State& s) { return {s.wr, s.wi}; }

    // The bar's d = new - leaving.
    template <std::size_t V>
    static kernels::lane_packs::Pack<V> read(const double* w, std::size_t period) {
        return kernels::lane_packs::load<V>(w + period) - kernels::lane_packs::load<V>(w);
    }
    template <class D, class M>
    static void step(kernels::cycle_lanes::NoSeries&, std::array<D, 2>& v, const std::array<D, 2>& f, D d,
                     std::array<D, 2>& y, M) {
        namespace lp = kernels::lane_packs;
        D &rp = v[0], &ip = v[1];
        const D wr = f[0], wi = f[1];
        const D m = lp::fma(wr, ip, wi * rp);
        if constexpr (M::lanes)
            rp = lp::fma(wr, rp, lp::fma(-wi, ip, d));
        else
            rp = lp::fma(wr, rp, -(ip * wi)) + d;
        ip = m;
        y = {rp, ip};
    }
    // The phase of V bars' bins (rp, ip) and its sines: the sine and the
    // sine 45 degrees ahead.
    template <std::size_t V, class M>
    static void sines(kernels::lane_packs::Pack<V> rp, kernels::lane_packs::Pack<V> ip, double* sine, double* lead) {
        namespace lp = kernels::lane_packs;
        if constexpr (M::lanes) {
            const lp::Pack<V> phase = phase_of(rp, ip, [](lp::Pack<V> z) { return M::atan(z); });
            lp::store<V>(sine, kernels::lane_math::sin(phase));
            lp::store<V>(lead, kernels::lane_math::sin(phase + lp::splat<lp::Pack<V>>(quarter_pi)));
        } else {
            static_assert(V == 1, "the C library's maths take one bar at a time");
            double s, c;
            ::sincos(phase_of(rp, ip, [](double z) { return M::atan(z); }), &s, &c);
            *sine = s;
            *lead = std::fma(s, kernels::sine_phase::lead_weight, c * kernels::sine_phase::lead_weight);
        }
    }
    template <std::size_t V, class M>
    static void put(State&, const double*, const std::array<kernels::lane_packs::Pack<V>, 2>& bin,
                    const std::array<double*, 2>& out) {
        sines<V, M>(bin[0], bin[1], out[0], out[1]);
    }
};

// The steps over the joined run w (the window, then `count` new values):
// value i enters as w[period + i] and w[i] leaves.
void advance(const double* w, std::size_t period, std::size_t count, State& st, double* sine, double* lead);

// Outputs [msw_sine, msw_lead] and the state. The selection is not read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::msw
