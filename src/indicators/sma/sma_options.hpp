// SMA of one series for N periods at once: each option set is a unit of the
// lane scheduler that joins once its warm-up is over; lanes with different
// periods share one kernel, each reading its own window.
#pragma once
#include <array>
#include <span>

#include "lanes/road_train.hpp"
#include "indicators/sma/sma_assets.hpp"
#include "indicators/sma/sma.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::by_option::sma {

namespace rt = simd_indicators::road_train;

// The period is filled while the options are checked; the multiplier is filled only after the
// range tests pass. The mover keeps pointers into this array, so it must outlive drive.
struct Params {
    std::uint64_t period;
    double multiplier;
};

// A lane whose params pointer is empty gets period 0 and factor 0: its entering and leaving values
// coincide and it writes zeros.
struct SmaDriver {
    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<double, W>& states, const rt::LaneParams<Params, W>& params) const {
        // Each lane's window holds its own p history values before the new ones. With period 3,
        // step i drops x[i] and adds x[i + 3].
        const std::size_t steps = outputs[0][0].size();
        std::array<const double*, W> enter_at, leave_at;
        std::array<double*, W> out;
        math::LaneVector<W> sum, m;
        for (std::size_t k = 0; k < W; ++k) {
            const std::uint64_t p = params[k] ? params[k]->period : 0;
            m[k] = params[k] ? params[k]->multiplier : 0.0;
            leave_at[k] = inputs[k][0].data();
            enter_at[k] = inputs[k][0].data() + p;
            out[k] = outputs[k][0].data();
            sum[k] = *states[k];
        }
        // The by-asset kernel takes plain arrays, so the lane vectors are copied out. Each sum
        // stays its own chain and keeps the single-series order.
        std::array<double, W> s, mv;
        for (std::size_t k = 0; k < W; ++k) {
            s[k] = sum[k];
            mv[k] = m[k];
        }
        by_asset::sma::lanes_step<W>(enter_at, leave_at, out, s, mv, steps);
        for (std::size_t k = 0; k < W; ++k) sum[k] = s[k];
        // Stored so the next run of this option set continues from this sum.
        for (std::size_t k = 0; k < W; ++k) *states[k] = sum[k];
    }
};

// The length test uses the longest period: periods 3 and 5 need at least 6 values.
template <std::size_t N>
Result<common::LaneResults<indicators::sma::IndicatorState>> indicator_by_options(
    const common::Inputs<1>& inputs, const std::array<std::span<const double>, N>& option_sets,
    common::OptionalOutputs = {}) {
    std::array<Params, N> params{};
    std::uint64_t min_len = 0;
    for (std::size_t k = 0; k < N; ++k) {
        if (option_sets[k].empty()) return IndicatorError::InvalidOptions;
        // Saturating, so a huge period fails the length test as NotEnoughData before any range
        // test.
        params[k].period = math::to_period(option_sets[k][0]);
        min_len = std::max(min_len, math::sat_add(params[k].period, 1));
    }
    if (auto st = common::validate_inputs(inputs, min_len); !st) return st.error();
    for (std::size_t k = 0; k < N; ++k)
        if (!(option_sets[k][0] >= 1.0)) return IndicatorError::InvalidOptions;
    // Every period is at least 1 here, so the division is never by zero.
    for (auto& p : params) p.multiplier = 1.0 / static_cast<double>(p.period);

    const common::Slice x = inputs[0];
    rt::PrimeMover<N, double, Params> mover;
    for (std::size_t k = 0; k < N; ++k) {
        const std::uint64_t p = params[k].period;
        double sum = 0.0;
        // The warm-up is summed from 0.0 left to right, as in the single-series path, so the seeds
        // match bit for bit.
        for (std::size_t j = 0; j < p; ++j) sum += x[j];
        rt::Asset<double, Params> a;
        a.inputs = {x};
        a.outputs.emplace_back(x.size() - p);
        a.state = sum;
        a.id = k;
        a.lookback = p;
        a.in_pos = p;
        a.params = &params[k];
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(SmaDriver{});
    common::LaneResults<indicators::sma::IndicatorState> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    // Each state keeps its own last p values of x and its final sum.
    for (std::size_t k = 0; k < N; ++k)
        out.second.push_back(
            indicators::sma::IndicatorState::create(x, params[k].period, res.states[k], params[k].multiplier));
    return out;
}

}  // namespace kelvox::indicators::by_option::sma
