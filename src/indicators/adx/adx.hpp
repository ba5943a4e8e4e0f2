// Average directional index: DX smoothed by Wilder's rule,
// adx = fma(adx, m, (1 - m) * dx), seeded with the plain mean of the DX of
// bars p - 1 to 2p - 2. n bars give n - 2p + 1 values; the first belongs to
// bar 2p - 1. Optional outputs: dx (from bar p), the average true range (from
// bar p) and the true range (from bar 1).
//
// `State` is the running record of ADXR too, which embeds it.
#pragma once
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/di/di.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/directional.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::adx {

// One period of at least 1; the shortest series is twice the period
// (min_data exact: 0 for NaN and periods below 1).
struct Options : options::Period<0> {
    static std::uint64_t min_len(const Params& p) { return math::sat_mul(p.period, 2); }
    static math::MinLen min_data(std::span<const double> o) { return math::widen(math::to_period(o[0])) * 2; }
};

// One smoothing step: the old ADX times m plus (1 - m) * dx, the product
// rounded first. For a double or a lane pack.
template <class D>
inline D smooth(D adx, D m, D h, D dx) {
    return kernels::lane_packs::fma(adx, m, h * dx);
}

// Where the bars' values go: each non-null pointer receives bar i's value at
// index i (atr: (1 - m) times the updated true-range sum).
struct Targets {
    double* adx = nullptr;
    double* dx = nullptr;
    double* atr = nullptr;
    double* tr = nullptr;
};

struct State {
    di::State dx_state;
    double adx = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("dx_state", &State::dx_state), json::field("adx", &State::adx));
    }

    // The warm-up over bars 0 .. 2p - 2 (callers pass p >= 1 and at least
    // 2p - 1 bars): DI's seed over bars 0 .. p - 1, then p - 1 DX steps whose
    // dx, atr and tr go to `out` (dx and atr at index i - p, tr at i - 1; the
    // seed's true ranges too), and the ADX the plain mean of the p DX values
    // of bars p - 1 .. 2p - 2. out.adx is not read.
    static State init_state(common::Slice high, common::Slice low, common::Slice close, std::uint64_t period,
                            const Targets& out, std::size_t tr_len);

    json::state_check::Verdict validate() const { return std::nullopt; }
};

// The ADX step over `count` bars from `st` with the multipliers (m, 1 - m):
// bar i writes out.adx[i] and, where not null, out.dx[i], out.atr[i] and
// out.tr[i].
State cycle_adx(const double* high, const double* low, const double* close, std::size_t count, State st,
                const atr::Multipliers& m, const Targets& out);

struct IndicatorState : atr::WilderRecord<State> {
    // [adx, dx, atr, tr], one value of each per new bar, the last three empty
    // unless optional output 0, 1 or 2 selects them. No new bars is
    // NotEnoughData, low or close of another length InvalidInputs; both leave
    // the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});
};

// [adx (n - 2p + 1 values), dx and atr (n - p, when selected), tr (n - 1,
// when selected)]. A period below 1 or NaN is InvalidOptions; fewer than 2p
// bars (saturating) NotEnoughData; low or close of another length
// InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::adx
