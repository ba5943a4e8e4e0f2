// The Keltner channel of one series of bars: the middle line is an
// exponential average of the close, fma(ema, 1 - alpha, alpha * close) with
// alpha = 2 / (p + 1); the bands lie `step` times Wilder's average true range
// (ATR's record and steps) above and below it, ema +- step * atr, neither
// fused. The warm-up over bars 0 .. p - 1 gives no output; n bars give
// n - p values per line (and per atr), the optional true ranges n - 1.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/atr/atr.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::keltnerchannel {

// A period of at least 1 and a step above 0 (NaN fails either); the
// shortest series is the period plus one.
struct Options : options::PeriodAndValue<1> {
    // The binding's own range test of `indicator`, in this module's words.
    static const char* range_message(std::span<const double> o) {
        return valid(o) ? nullptr : "Invalid options: period >= 1, step > 0";
    }
};

// ((m, 1 - m), (alpha, 1 - alpha)): Wilder's pair, then the average's.
using Multipliers = std::pair<std::pair<double, double>, std::pair<double, double>>;
Multipliers multipliers_for(std::uint64_t period);

// True range against the previous close, as x > y ? x : y twice
// (a = greater(|h - pc|, h - l), then greater(|l - pc|, a)): ATR's rule, on a
// double or lane by lane on a pack.
template <class P>
inline P true_range(P high, P low, P pc) {
    namespace lp = kernels::lane_packs;
    const P a = lp::max_or_second(lp::abs(high - pc), high - low);
    return lp::max_or_second(lp::abs(low - pc), a);
}

// One bar from its true range `tr`: the average and Wilder's update; returns
// the width step * atr. D is double or a pack.
template <class D>
inline D step_from_range(D& ema, D& atr, D& pc, D tr, D close, D one_less_alpha, D alpha, D m, D one_less_m,
                         D width) {
    namespace lp = kernels::lane_packs;
    ema = lp::fma(ema, one_less_alpha, alpha * close);
    atr = lp::fma(atr, m, one_less_m * tr);
    pc = close;
    return width * atr;
}

// One bar with ATR's true range (the single-series rule).
template <class D>
inline D step(D& ema, D& atr, D& pc, D high, D low, D close, D one_less_alpha, D alpha, D m, D one_less_m, D width,
              D& tr) {
    tr = true_range(high, low, pc);
    return step_from_range(ema, atr, pc, tr, close, one_less_alpha, alpha, m, one_less_m, width);
}

struct State {
    atr::State atr_state;
    double ema = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("atr_state", &State::atr_state), json::field("ema", &State::ema));
    }

    // The warm-up over bars 0 .. p - 1: the average from close[0], the mean of
    // the first p true ranges (bar 0's is its range), the true ranges of bars
    // 1 .. p - 1 to tr_out[0 .. p - 2] when tr_out is not empty. Needs p >= 1,
    // p + 1 bars and room (internal error otherwise).
    static State init_state(const common::Inputs<3>& inputs, std::uint64_t period, double alpha, double one_less_alpha,
                            std::span<double> tr_out);
};

// The steady state over `k` bars: writes lower, middle, upper and, where not
// null, atr and tr; advances `st`.
void cycle(const double* high, const double* low, const double* close, std::size_t k, const Multipliers& mult,
           double step_factor, State& st, double* lower, double* middle, double* upper, double* atr, double* tr);

struct IndicatorState {
    using Multipliers = keltnerchannel::Multipliers;
    Multipliers multipliers;
    State state;
    double step = 0.0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("multipliers", &IndicatorState::multipliers),
                               json::field("state", &IndicatorState::state), json::field("step", &IndicatorState::step));
    }

    // [lower, middle, upper, atr, tr], one value each per new bar (atr and tr
    // only when selected). No new bars is NotEnoughData, a low or close
    // series of another length InvalidInputs; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});

    // No window: any running values continue. The period is not kept, so
    // each multiplier pair must be one a period makes, and the step above 0,
    // as the options give it.
    json::state_check::Verdict validate() const;
};

// The computation for checked options over series of more than p bars of
// equal length: [lower, middle, upper, atr (n - p each), tr (n - 1)], the
// last two only when selected.
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, const Options::Params& o,
                                                   common::OptionalOutputs sel);

// The options' checks first (InvalidOptions); NotEnoughData unless the high
// series holds more than p bars; InvalidInputs for a low or close series of
// another length; then `compute`.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::keltnerchannel
