// MD of one series for N periods: the single-series computation once per
// period, in set order, so every set gets exactly its single-series results.
#pragma once
#include <array>
#include <span>

#include "indicators/md/md.hpp"

namespace kelvox::indicators::by_option::md {

template <std::size_t N>
Result<common::LaneResults<indicators::md::IndicatorState>> indicator_by_options(
    const common::Inputs<1>& inputs, const std::array<std::span<const double>, N>& option_sets,
    common::OptionalOutputs sel = {}) {
    common::LaneResults<indicators::md::IndicatorState> out;
    out.first.reserve(N);
    out.second.reserve(N);
    for (std::size_t k = 0; k < N; ++k) {
        auto r = indicators::md::indicator(inputs, option_sets[k], sel);
        if (!r) return r.error();
        auto& [outs, state] = r.value();
        out.first.push_back(std::move(outs));
        out.second.push_back(std::move(state));
    }
    return out;
}

}  // namespace kelvox::indicators::by_option::md
