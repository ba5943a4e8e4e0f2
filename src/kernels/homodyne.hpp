// The homodyne discriminator's bar step, written once over D = double or a
// lane pack: the dominant cycle period that every cycle indicator follows
// (kernels/cycle_lanes.hpp). Each bar smooths the price (4-3-2-1), detrends
// it with the seven-tap Hilbert FIR scaled by a gain that follows the
// previous period, splits the detrender into I1 and Q1, advances both by 90
// degrees with the same FIR, multiplies the smoothed phasor I2 + jQ2 with
// the previous one and turns the phase advance (an arctangent) into a
// period, limited against the previous one and to [6, 50] and smoothed
// twice.
//
// The step runs on `Running`, the values by age. The saved record it is
// gathered from and scattered to is the homodyne discriminator's state
// (indicators/homodynediscriminator), read and written by its members: the
// rings price_buf (4 slots), smooth_buf and detrender_buf (7) and iq1_buf
// (7 slots of pairs with members i1 and q1), and the values i2_prev,
// q2_prev, re_prev, im_prev, period and smooth_period.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "kernels/hilbert_fir.hpp"
#include "kernels/packs.hpp"
#include "ring_buffer/buffer.hpp"
#include "ring_buffer/fixed_single_buffer/single_buffer.hpp"

namespace kelvox::kernels::homodyne {

// The running values as the step works on them, for one series (D = double)
// or for lanes (D a lane pack, one position per ring for all lanes). Each
// ring keeps every slot twice, at s and s + N, so that the values by age are
// read without wrapping.
template <class D, std::size_t N>
struct AgeRing {
    D vals[2 * N]{};
    std::size_t pos = 0;  // the slot of the next write

    void push(const D& x) {
        vals[pos] = x;
        vals[pos + N] = x;
        pos = pos + 1 == N ? 0 : pos + 1;
    }
    // The value k bars back, k = 0 the newest.
    const D& back(std::size_t k) const { return vals[pos + N - 1 - k]; }
    void set_slot(std::size_t s, const D& x) { vals[s] = vals[s + N] = x; }
};

// Lanes k < V of `to` from the state rings ring_of(k), by age: the oldest
// value in slot 0, position 0. get(slot) reads a slot (one half of a pair).
// One lane (the single series) keeps the state's slots and position as
// they are, which is the same ring by age without the reordering.
template <std::size_t V, std::size_t N, class Rings, class Get>
void gather_ring(AgeRing<lane_packs::Pack<V>, N>& to, Rings&& ring_of, Get&& get) {
    if constexpr (V == 1) {
        const auto& r = ring_of(0);
        for (std::size_t s = 0; s < N; ++s) to.set_slot(s, get(r.vals[s]));
        to.pos = static_cast<std::size_t>(r.index);
    } else {
        for (std::size_t s = 0; s < N; ++s)
            to.set_slot(s, lane_packs::make_pack<V>([&](std::size_t k) { return get(ring_of(k).at_age(N - s)); }));
        to.pos = 0;
    }
}

// Lane k of `from` into the state ring r, whose next write goes to `index`:
// every value by age. put(slot, value) writes a slot (one half of a pair).
template <std::size_t V, std::size_t N, class R, class Put>
void scatter_ring(const AgeRing<lane_packs::Pack<V>, N>& from, std::size_t k, std::uint64_t index, R& r, Put&& put) {
    if constexpr (V == 1) {
        for (std::size_t s = 0; s < N; ++s) put(r.vals[s], from.vals[s]);
    } else {
        for (std::size_t a = 1; a <= N; ++a)
            put(r.vals[ring_buffer::buffer::slot_back(index, N, a)], lane_packs::lane<V>(from.back(a - 1), k));
    }
}

// The index of a state ring after the steps a gathered ring took (its
// position: from 0 in lanes, from the ring's own index on one lane).
template <std::size_t V, std::size_t N, class R>
std::uint64_t advanced(const R& r, std::size_t pos) {
    if constexpr (V == 1)
        return pos;
    else
        return (r.index + pos) % N;
}

// The state ring r with its values by age and its next write at slot 0, as
// the lane paths run each batch from.
template <std::size_t N, class T>
void oldest_first(ring_buffer::fixed_single_buffer::FixedRingBuffer<T, N>& r) {
    std::array<T, N> by_age;
    for (std::size_t s = 0; s < N; ++s) by_age[s] = r.at_age(N - s);
    r.vals = by_age;
    r.index = 0;
}

template <class D>
struct Running {
    AgeRing<D, 4> price;
    AgeRing<D, 7> smooth, detrender, i1, q1;
    D i2_prev{}, q2_prev{}, re_prev{}, im_prev{}, period{}, smooth_period{};
};

// What one step yields besides its new state: the dominant-cycle period and
// the step's in-phase and quadrature components (MAMA reads them).
template <class D>
struct Step {
    D smooth_period, i1, q1;
};

template <class D>
inline D fir(const AgeRing<D, 7>& r) {
    return hilbert_fir::quadrature(r.back(0), r.back(2), r.back(4), r.back(6));
}

template <class D>
inline D smoothed_price(const AgeRing<D, 4>& p) {
    namespace lp = lane_packs;
    const auto k = [](double x) { return lp::splat<D>(x); };
    return (lp::fma(p.back(0), k(4.0), k(3.0) * p.back(1)) + lp::fma(p.back(2), k(2.0), p.back(3))) * k(0.1);
}

// The detrender and the components from the gain g: pushes the detrender,
// I1 and Q1, and returns (I1, Q1).
template <class D>
inline std::pair<D, D> components(Running<D>& s, const D& g) {
    s.detrender.push(g * fir(s.smooth));
    const D q1 = g * fir(s.detrender);
    const D i1 = s.detrender.back(3);
    s.i1.push(i1);
    s.q1.push(q1);
    return {i1, q1};
}

// The rest of a step after the components: the advanced phasor, the
// homodyne product and the period. The maths m names the arctangent: the C
// library's on the single-series path, the lane arctangent in lanes.
template <class D, class M>
inline D finish(Running<D>& s, const D& g, const D& i1, const D& q1, M m) {
    namespace lp = lane_packs;
    const auto k = [](double x) { return lp::splat<D>(x); };
    const D ji = g * fir(s.i1);
    const D jq = g * fir(s.q1);
    const D i2 = lp::fma(k(0.2), i1 - jq, k(0.8) * s.i2_prev);
    const D q2 = lp::fma(k(0.2), q1 + ji, k(0.8) * s.q2_prev);
    const D re = lp::fma(k(0.2), lp::fma(s.i2_prev, i2, s.q2_prev * q2), k(0.8) * s.re_prev);
    const D im = lp::fma(k(0.2), lp::fma(s.q2_prev, i2, -(s.i2_prev * q2)), k(0.8) * s.im_prev);
    s.i2_prev = i2;
    s.q2_prev = q2;
    s.re_prev = re;
    s.im_prev = im;
    const D prev = s.period;
    // A zero part (either sign) keeps the previous period; a NaN takes the
    // arctangent and gives a NaN candidate, which the limits replace.
    const D candidate = lp::select((im == k(0.0)) | (re == k(0.0)), prev, k(6.283185307179586) / m.atan(im / re));
    D c = lp::min_num(candidate, k(1.5) * prev);
    c = lp::max_num(c, k(0.67) * prev);
    c = lp::select(c < k(6.0), k(6.0), c);
    c = lp::select(c > k(50.0), k(50.0), c);
    s.period = lp::fma(c, k(0.2), k(0.8) * prev);
    s.smooth_period = lp::fma(s.period, k(0.33), k(0.67) * s.smooth_period);
    return s.smooth_period;
}

// One full step on the value v.
template <class D, class M>
inline Step<D> step(Running<D>& s, const D& v, M m) {
    namespace lp = lane_packs;
    const D g = lp::fma(s.period, lp::splat<D>(0.075), lp::splat<D>(0.54));
    s.price.push(v);
    s.smooth.push(smoothed_price(s.price));
    const auto [i1, q1] = components(s, g);
    return {finish(s, g, i1, q1, m), i1, q1};
}

// Lanes k < V of the running form from the saved records state_of(k): every
// ring by age, its oldest value in slot 0 (position 0).
template <std::size_t V, class StateOf>
Running<lane_packs::Pack<V>> gather(StateOf&& state_of) {
    using State = std::remove_cvref_t<decltype(state_of(std::size_t{0}))>;
    Running<lane_packs::Pack<V>> r;
    const auto plain = [](double x) { return x; };
    gather_ring<V>(r.price, [&](std::size_t k) -> const auto& { return state_of(k).price_buf; }, plain);
    gather_ring<V>(r.smooth, [&](std::size_t k) -> const auto& { return state_of(k).smooth_buf; }, plain);
    gather_ring<V>(r.detrender, [&](std::size_t k) -> const auto& { return state_of(k).detrender_buf; }, plain);
    const auto iq1 = [&](std::size_t k) -> const auto& { return state_of(k).iq1_buf; };
    gather_ring<V>(r.i1, iq1, [](const auto& p) { return p.i1; });
    gather_ring<V>(r.q1, iq1, [](const auto& p) { return p.q1; });
    const auto value = [&](double State::*m) {
        return lane_packs::make_pack<V>([&](std::size_t k) { return state_of(k).*m; });
    };
    r.i2_prev = value(&State::i2_prev);
    r.q2_prev = value(&State::q2_prev);
    r.re_prev = value(&State::re_prev);
    r.im_prev = value(&State::im_prev);
    r.period = value(&State::period);
    r.smooth_period = value(&State::smooth_period);
    return r;
}

// Lane k of r into the saved record state_of(k), for k < V: every ring by
// age, its index advanced by the steps taken since the gather.
template <std::size_t V, class StateOf>
void scatter(const Running<lane_packs::Pack<V>>& r, StateOf&& state_of) {
    const auto set = [](double& slot, double x) { slot = x; };
    const auto ring = [&](const auto& from, auto& to, std::size_t k) {
        constexpr std::size_t N = std::remove_reference_t<decltype(to)>::capacity;
        const std::uint64_t index = advanced<V, N>(to, from.pos);
        scatter_ring<V>(from, k, index, to, set);
        to.index = index;
    };
    for (std::size_t k = 0; k < V; ++k) {
        auto& s = state_of(k);
        ring(r.price, s.price_buf, k);
        ring(r.smooth, s.smooth_buf, k);
        ring(r.detrender, s.detrender_buf, k);
        const std::uint64_t index = advanced<V, 7>(s.iq1_buf, r.i1.pos);
        scatter_ring<V>(r.i1, k, index, s.iq1_buf, [](auto& slot, double x) { slot.i1 = x; });
        scatter_ring<V>(r.q1, k, index, s.iq1_buf, [](auto& slot, double x) { slot.q1 = x; });
        s.iq1_buf.index = index;
        const auto lane = [&](const lane_packs::Pack<V>& p) { return lane_packs::lane<V>(p, k); };
        s.i2_prev = lane(r.i2_prev);
        s.q2_prev = lane(r.q2_prev);
        s.re_prev = lane(r.re_prev);
        s.im_prev = lane(r.im_prev);
        s.period = lane(r.period);
        s.smooth_period = lane(r.smooth_period);
    }
}

}  // namespace kelvox::kernels::homodyne
