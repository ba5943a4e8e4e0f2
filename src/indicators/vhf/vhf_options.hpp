// VHF of one series for N periods at once: each period is warmed up by the
// single-series warm-up, then the steady steps run in lanes, every lane with
// its own period and window.
#pragma once
#include <algorithm>
#include <array>
#include <span>

#include "lanes/road_train.hpp"
#include "indicators/vhf/vhf_simd.hpp"
#include "indicators/vhf/vhf.hpp"

namespace kelvox::indicators::by_option::vhf {

namespace rt = simd_indicators::road_train;

struct VhfDriver {
    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<indicators::vhf::State, W>& states,
                  const rt::LaneParams<std::uint64_t, W>& params) const {
        ensure(!outputs[0].empty(), "vhf lanes: lane without output window");
        std::array<std::uint64_t, W> p;
        for (std::size_t k = 0; k < W; ++k) p[k] = params[k] ? *params[k] : 0;
        vhf_simd::run_batch<W>(inputs, outputs, states, p, outputs[0][0].size());
    }
};

template <std::size_t N>
Result<common::LaneResults<indicators::vhf::IndicatorState>> indicator_by_options(
    const common::Inputs<1>& inputs, const std::array<std::span<const double>, N>& option_sets,
    common::OptionalOutputs = {}) {
    std::array<std::uint64_t, N> periods{};  // referenced by the units for the whole run
    std::uint64_t min_len = 0;
    for (std::size_t k = 0; k < N; ++k) {
        if (option_sets[k].empty()) return IndicatorError::InvalidOptions;
        periods[k] = math::to_period(option_sets[k][0]);
        // Saturating: a huge period reads as too little data, never as a wrapped 0.
        min_len = std::max(min_len, math::sat_add(periods[k], 1));
    }
    if (auto st = common::validate_inputs(inputs, min_len); !st) return st.error();
    for (std::size_t k = 0; k < N; ++k)
        if (!(option_sets[k][0] >= 1.0)) return IndicatorError::InvalidOptions;

    const common::Slice x = inputs[0];
    rt::PrimeMover<N, indicators::vhf::State, std::uint64_t> mover;
    for (std::size_t k = 0; k < N; ++k) {
        const std::uint64_t p = periods[k];
        common::Vec out(x.size() - p);
        rt::Asset<indicators::vhf::State, std::uint64_t> a;
        a.state = indicators::vhf::init_state(x, p, std::span<double>(out.data(), out.size()));
        a.inputs = {x};
        a.outputs.push_back(std::move(out));
        a.id = k;
        a.lookback = p + 1;
        a.in_pos = p + 1;
        a.out_pos = 1;  // slot 0 came from the warm-up
        a.params = &periods[k];
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(VhfDriver{});
    common::LaneResults<indicators::vhf::IndicatorState> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    for (std::size_t k = 0; k < N; ++k)
        out.second.push_back(indicators::vhf::IndicatorState::create(res.states[k], x, periods[k]));
    return out;
}

}  // namespace kelvox::indicators::by_option::vhf
