// The lane form of atr::State: L series' ATR records side by side, one per
// lane, with the gather from and the scatter back into the scalar records,
// and the lane step that the multi-lane ATR and NATR paths run.
//
// The lane true range is max(high, pc) - min(low, pc) with NaN-ignoring
// maximum and minimum. It equals the single-series rule on every bar with
// low <= high and neither high nor low NaN; on other bars each path keeps its
// own rule (high 1, low 3, pc 2: the lanes give 0, a single series 1; a NaN
// high gives pc - min(low, pc) here and NaN there).
#pragma once
#include <cstddef>
#include <span>
#include <type_traits>
#if defined(__FMA__)
#include <immintrin.h>
#endif

#include "core/internal_error.hpp"
#include "indicators/atr/atr.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::atr_simd {

// The lane true range, for a plain double or a lane vector.
template <class V>
inline V true_range(const V& high, const V& low, const V& pc) {
    return math::max_num(high, pc) - math::min_num(low, pc);
}

// a * b + c with one rounding. For a pair of lanes the packed instruction
// itself: left to the per-lane form, the compiler splits the pair into two
// scalar operations and puts shuffles into the running value's chain. Same
// result either way.
template <class V>
inline V fused(const V& a, const V& b, const V& c) {
#if defined(__FMA__)
    if constexpr (std::is_same_v<V, math::LaneVector<2>>)
        return V(typename V::Raw(_mm_fmadd_pd(__m128d(a.v), __m128d(b.v), __m128d(c.v))));
#endif
    return math::fma(a, b, c);
}

// The Wilder update in the single-series order: (1 - m) * tr rounded, then one
// fused multiply-add.
template <class V>
inline V wilder_step(const V& atr, const V& m, const V& h, const V& tr) {
    const V q = h * tr;
    return fused(atr, m, q);
}

// Scatters 16 lanes into states[0 .. 15], lane k into states[k]. The number
// of references (and that none is missing) is checked before anything is
// written; entries from 16 on are left alone. The one 16-lane scatter that
// every indicator embedding the ATR record calls.
void write_states(std::span<atr::State* const> states, const math::LaneVector<16>& atr,
                  const math::LaneVector<16>& prev_close);

template <std::size_t L>
    requires math::ValidLanes<L>
struct SimdState {
    math::LaneVector<L> atr;
    math::LaneVector<L> prev_close;

    // Gathers lane k from *states[k], k < L; further entries are ignored. Fewer
    // than L references, or a missing one, is an internal error raised before
    // any lane is read.
    static SimdState create(std::span<atr::State* const> states) {
        check(states);
        SimdState s;
        for (std::size_t k = 0; k < L; ++k) {
            s.atr[k] = states[k]->atr;
            s.prev_close[k] = states[k]->prev_close;
        }
        return s;
    }

    // Lane k back into *states[k], k < L, in lane order, after the same check
    // as the gather; further entries are left alone.
    void write_states(std::span<atr::State* const> states) const {
        if constexpr (L == 16) {
            atr_simd::write_states(states, atr, prev_close);
        } else {
            check(states);
            for (std::size_t k = 0; k < L; ++k) {
                states[k]->atr = atr[k];
                states[k]->prev_close = prev_close[k];
            }
        }
    }

    // One bar on every lane: true range against prev_close, the Wilder update
    // with the lanes' multipliers, then prev_close = close. Returns the bar's
    // true ranges.
    math::LaneVector<L> step(const math::LaneVector<L>& high, const math::LaneVector<L>& low,
                             const math::LaneVector<L>& close, const math::LaneVector<L>& m,
                             const math::LaneVector<L>& h) {
        const math::LaneVector<L> tr = true_range(high, low, prev_close);
        atr = wilder_step(atr, m, h, tr);
        prev_close = close;
        return tr;
    }

private:
    static void check(std::span<atr::State* const> states) {
        ensure(states.size() >= L, "index out of range: atr lanes need one state per lane");
        for (std::size_t k = 0; k < L; ++k) ensure(states[k] != nullptr, "atr lanes given a missing state");
    }
};

}  // namespace kelvox::indicators::atr_simd
