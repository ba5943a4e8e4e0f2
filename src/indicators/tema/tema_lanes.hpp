// TEMA over N series or N periods at once on the lane runners (the cascade
// lanes of kernels/smoothings.hpp with three stages). Each unit is warmed
// up by the single-series warm-up; the steady phase runs in lanes, every
// lane doing exactly the single-series step, so each unit gets the bits a
// single-series call gives.
//
// On these paths index 0 of the optional-output selection asks for EMA and
// index 1 for DEMA (the single-series paths read them the other way round);
// each unit still returns [tema, dema, ema].
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "indicators/dema/dema.hpp"
#include "indicators/ema/ema.hpp"
#include "indicators/tema/tema.hpp"
#include "kernels/smoothings.hpp"

namespace kelvox::indicators::tema {

// TEMA as a cascade: the lane state is the chain of three EMAs; outputs
// [tema, dema, ema].
struct Cascade : ema::CascadeStage {
    static constexpr std::size_t stages = 3;
    using Options = tema::Options;
    using Lane = tema::State;
    using State = IndicatorState;
    static std::array<double*, 3> fields(Lane& s) { return {&s.dema_state.ema1, &s.dema_state.ema2, &s.ema3}; }
    template <class P>
    static P top(const P (&e)[3]) {
        return combine(e[0], e[1], e[2]);
    }
    template <class P>
    static P mid(const P (&e)[3]) {
        return dema::combine(e[0], e[1]);
    }
    static Lane init_state(common::Slice x, std::uint64_t p, std::uint64_t steady, common::Outputs& o) {
        return Lane::init_state(x, p, steady, o[1], o[2]);
    }
    static void run(const double* x, std::size_t n, Lane& lane, double* top, double* mid, double* ema, double alpha,
                    double beta) {
        const auto window = [n](double* p) { return p ? std::span<double>(p, n) : std::span<double>(); };
        cycle_tema(std::span<const double>(x, n), lane, window(top), window(mid), window(ema), alpha, beta);
    }
    static IndicatorState finish(Lane&& lane, const kernels::cascade::Params& p) {
        return IndicatorState{lane, multipliers(p.period)};
    }
};

struct TemaDriver : kernels::cascade::Driver<Cascade> {};

}  // namespace kelvox::indicators::tema

KELVOX_LANE_ENTRY_POINTS(tema, ::kelvox::indicators::tema::TemaDriver)
