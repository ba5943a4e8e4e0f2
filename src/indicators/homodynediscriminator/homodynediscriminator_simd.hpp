// The lane form of the homodyne state: W states' running values as lane
// vectors, every ring read oldest first into slots 0 .. N - 1 with one
// position (0) for all lanes. Gathered at the start of a lane batch and
// written back at its end; the rings then hold each state's values by age
// at the shared position. MAMA and the instantaneous trendline embed it.
#pragma once
#include <cstddef>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator.hpp"
#include "math/lane_atan.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::homodynediscriminator_simd {

namespace hd = homodynediscriminator;

template <std::size_t W>
using SimdState = hd::Running<math::LaneVector<W>>;

namespace detail {
// Slot s of lane k: the value of ring k that is N - s bars old (s = 0 the oldest).
template <std::size_t W, std::size_t N, class Rings, class Get>
void gather_ring(hd::AgeRing<math::LaneVector<W>, N>& to, const Rings& from, Get&& get) {
    for (std::size_t s = 0; s < N; ++s) {
        math::LaneVector<W> v;
        for (std::size_t k = 0; k < W; ++k) v[k] = get(from[k]->at_age(N - s));
        to.set_slot(s, v);
    }
    to.pos = 0;
}
template <std::size_t W, std::size_t N, class Rings, class Put>
void scatter_ring(const hd::AgeRing<math::LaneVector<W>, N>& from, const Rings& to, std::size_t n, Put&& put) {
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t s = 0; s < N; ++s) put(to[k]->vals[s], from.vals[s][k]);
        to[k]->index = from.pos;
    }
}
}  // namespace detail

// Lane k from states[k]; exactly W states.
template <std::size_t W>
SimdState<W> gather(std::span<const hd::State* const> states) {
    ensure(states.size() == W, "homodynediscriminator: index out of range: one state per lane");
    for (const hd::State* s : states) ensure(s != nullptr && !s->validate(), "homodynediscriminator: lane state outside its slots");
    SimdState<W> r;
    auto rings = [&](auto member) {
        std::array<const std::remove_reference_t<decltype(states[0]->*member)>*, W> p{};
        for (std::size_t k = 0; k < W; ++k) p[k] = &(states[k]->*member);
        return p;
    };
    const auto price = rings(&hd::State::price_buf);
    const auto smooth = rings(&hd::State::smooth_buf);
    const auto detrender = rings(&hd::State::detrender_buf);
    const auto iq1 = rings(&hd::State::iq1_buf);
    const auto plain = [](double x) { return x; };
    detail::gather_ring<W>(r.price, price, plain);
    detail::gather_ring<W>(r.smooth, smooth, plain);
    detail::gather_ring<W>(r.detrender, detrender, plain);
    detail::gather_ring<W>(r.i1, iq1, [](const math::LaneVector<2>& v) { return v[0]; });
    detail::gather_ring<W>(r.q1, iq1, [](const math::LaneVector<2>& v) { return v[1]; });
    for (std::size_t k = 0; k < W; ++k) {
        const hd::State& s = *states[k];
        r.i2_prev[k] = s.i2_prev;
        r.q2_prev[k] = s.q2_prev;
        r.re_prev[k] = s.re_prev;
        r.im_prev[k] = s.im_prev;
        r.period[k] = s.period;
        r.smooth_period[k] = s.smooth_period;
    }
    return r;
}

// Lane k into states[k], for the states given (at most W).
template <std::size_t W>
void write_states(const SimdState<W>& r, std::span<hd::State* const> states) {
    ensure(states.size() <= W, "homodynediscriminator: index out of range: more states than lanes");
    auto rings = [&](auto member) {
        std::array<std::remove_reference_t<decltype(states[0]->*member)>*, W> p{};
        for (std::size_t k = 0; k < states.size(); ++k) p[k] = &(states[k]->*member);
        return p;
    };
    const std::size_t n = states.size();
    auto price = rings(&hd::State::price_buf);
    auto smooth = rings(&hd::State::smooth_buf);
    auto detrender = rings(&hd::State::detrender_buf);
    auto iq1 = rings(&hd::State::iq1_buf);
    const auto plain = [](double& to, double x) { to = x; };
    detail::scatter_ring<W>(r.price, price, n, plain);
    detail::scatter_ring<W>(r.smooth, smooth, n, plain);
    detail::scatter_ring<W>(r.detrender, detrender, n, plain);
    detail::scatter_ring<W>(r.i1, iq1, n, [](math::LaneVector<2>& to, double x) { to[0] = x; });
    detail::scatter_ring<W>(r.q1, iq1, n, [](math::LaneVector<2>& to, double x) { to[1] = x; });
    for (std::size_t k = 0; k < n; ++k) {
        hd::State& s = *states[k];
        s.i2_prev = r.i2_prev[k];
        s.q2_prev = r.q2_prev[k];
        s.re_prev = r.re_prev[k];
        s.im_prev = r.im_prev[k];
        s.period = r.period[k];
        s.smooth_period = r.smooth_period[k];
    }
}

// Lanes per lane vector in the lane paths built on this form, and groups
// interleaved per pass: four lanes (one AVX register per value) in two
// groups, as fastest measured; wider vectors spill (PERFORMANCE.md, "The
// homodyne discriminator's lane groups").
template <std::size_t W>
inline constexpr std::size_t group_lanes = W < 4 ? W : 4;
template <std::size_t W>
inline constexpr std::size_t pass_groups = W / group_lanes<W> < 2 ? W / group_lanes<W> : 2;

// The lane arctangent as the step's `atan`.
struct LaneAtan {
    template <class D>
    D operator()(const D& z) const {
        return math::lane_atan(z);
    }
};

}  // namespace kelvox::indicators::homodynediscriminator_simd
