// VHF of one period over N series at once: each series is warmed up by the
// single-series warm-up, then the steady steps run in lanes.
#pragma once
#include <array>
#include <span>

#include "lanes/road_train.hpp"
#include "indicators/vhf/vhf_simd.hpp"
#include "indicators/vhf/vhf.hpp"

namespace kelvox::indicators::by_asset::vhf {

namespace rt = simd_indicators::road_train;

// Runs the steady steps of all lanes on one period, after each asset's own warm-up.
struct VhfDriver {
    std::uint64_t period;

    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<indicators::vhf::State, W>& states,
                  const rt::LaneParams<rt::NoParams, W>&) const {
        ensure(!inputs[0].empty(), "vhf lanes: lane without input window");
        const std::size_t len = inputs[0][0].size();
        // The first p + 1 values of a lane's window were already consumed. With len 20 and p = 14
        // there are 5 steps, and a window no longer than p + 1 gives 0 steps instead of wrapping.
        const std::size_t steps = len > period + 1 ? len - static_cast<std::size_t>(period + 1) : 0;
        std::array<std::uint64_t, W> p;
        // Every lane gets the same period.
        p.fill(period);
        vhf_simd::run_batch<W>(inputs, outputs, states, p, steps);
    }
};

template <std::size_t N>
Result<common::LaneResults<indicators::vhf::IndicatorState>> indicator_by_assets(
    const std::array<common::Inputs<1>, N>& assets, std::span<const double> options, common::OptionalOutputs = {}) {
    if (options.empty()) return IndicatorError::InvalidOptions;
    const std::uint64_t p = math::to_period(options[0]);
    // Lengths are tested before the period's range, so a short asset reports NotEnoughData even
    // when the period is also bad. sat_add keeps p + 1 from wrapping.
    for (const auto& a : assets)
        if (a[0].size() < math::sat_add(p, 1)) return IndicatorError::NotEnoughData;
    // A NaN period is a caller's mistake, like one below 1.
    if (!(options[0] >= 1.0)) return IndicatorError::InvalidOptions;

    rt::PrimeMover<N, indicators::vhf::State> mover;
    for (std::size_t i = 0; i < N; ++i) {
        const common::Slice x = assets[i][0];
        // One output per position from p on; slot 0 is written by the warm-up.
        common::Vec out(x.size() - p);
        rt::Asset<indicators::vhf::State> a;
        a.state = indicators::vhf::init_state(x, p, std::span<double>(out.data(), out.size()));
        a.inputs = {x};
        a.outputs.push_back(std::move(out));
        a.id = i;
        // The lanes begin at the first value the warm-up has not consumed.
        a.lookback = p + 1;
        a.in_pos = p + 1;
        a.out_pos = 1;  // slot 0 came from the warm-up
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(VhfDriver{p});
    common::LaneResults<indicators::vhf::IndicatorState> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    for (std::size_t i = 0; i < N; ++i)
        out.second.push_back(indicators::vhf::IndicatorState::create(res.states[i], assets[i][0], p));
    return out;
}

}  // namespace kelvox::indicators::by_asset::vhf
