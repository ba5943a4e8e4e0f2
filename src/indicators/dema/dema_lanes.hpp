// DEMA over N series or N periods at once on the lane runners (the cascade
// lanes of kernels/smoothings.hpp with two stages). Each unit is warmed
// up by the single-series warm-up; the steady phase runs in lanes, every
// lane doing exactly the single-series step, so each unit gets the bits a
// single-series call gives.
#pragma once
#include <array>
#include <cstdint>

#include "indicators/dema/dema.hpp"
#include "indicators/ema/ema.hpp"
#include "kernels/smoothings.hpp"

namespace kelvox::indicators::dema {

// DEMA as a cascade: the lane state is the pair of EMAs; outputs [dema, ema].
struct Cascade : ema::CascadeStage {
    static constexpr std::size_t stages = 2;
    using Options = dema::Options;
    using Lane = dema::State;
    using State = IndicatorState;
    static std::array<double*, 2> fields(Lane& s) { return {&s.ema1, &s.ema2}; }
    template <class P>
    static P top(const P (&e)[2]) {
        return combine(e[0], e[1]);
    }
    static Lane init_state(common::Slice x, std::uint64_t p, std::uint64_t steady, common::Outputs& o) {
        return Lane::init_state(x, steady, p, o[1]);
    }
    static void run(const double* x, std::size_t n, Lane& lane, double* top, double*, double* ema, double alpha,
                    double beta) {
        lane = dema::run(x, top, ema, n, alpha, beta, lane);
    }
    static IndicatorState finish(Lane&& lane, const kernels::cascade::Params& p) {
        return IndicatorState{lane, multipliers(p.period)};
    }
};

struct DemaDriver : kernels::cascade::Driver<Cascade> {};

}  // namespace kelvox::indicators::dema

KELVOX_LANE_ENTRY_POINTS(dema, ::kelvox::indicators::dema::DemaDriver)
