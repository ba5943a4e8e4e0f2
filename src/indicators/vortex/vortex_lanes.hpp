// The vortex indicator over N series or N periods: each unit runs the
// single-series steps. Over N series the true range of the steady-state bars
// is taken as max(high, pc) - min(low, pc), ignoring a NaN operand; over N
// periods it is the single-series form.
#pragma once
#include <optional>
#include <span>
#include <utility>

#include "indicators/vortex/vortex.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::vortex {

struct VortexDriver {
    static constexpr std::size_t inputs = 3;
    using State = IndicatorState;
    using Lane = bool;
    using Params = lanes::PeriodParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{math::to_period(o[0])};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }
};

struct VortexAssets : VortexDriver {
    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p.period, sel, Range::Extremes);
    }
};

struct VortexOptions : VortexDriver {
    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p.period, sel, Range::Distances);
    }
};

}  // namespace kelvox::indicators::vortex

namespace kelvox::indicators::by_asset::vortex {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::vortex::VortexAssets> indicator_by_assets(
    const std::array<::kelvox::common::Inputs<3>, N>& assets, std::span<const double> options,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_assets<::kelvox::indicators::vortex::VortexAssets, N>(assets, options, sel);
}
}  // namespace kelvox::indicators::by_asset::vortex

namespace kelvox::indicators::by_option::vortex {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::vortex::VortexOptions> indicator_by_options(
    const ::kelvox::common::Inputs<3>& inputs, const std::array<std::span<const double>, N>& option_sets,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_options<::kelvox::indicators::vortex::VortexOptions, N>(inputs, option_sets, sel);
}
}  // namespace kelvox::indicators::by_option::vortex
