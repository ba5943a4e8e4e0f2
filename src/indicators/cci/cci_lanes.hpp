// CCI over N series or N periods: each unit runs the single-series steps.
// Over N series the mean deviation is floored at the double epsilon and the
// deviations are summed in one running sum whatever the period; over N
// periods each set sums as its single-series call does, so its values do not
// depend on which other sets run beside it.
#pragma once
#include <optional>
#include <span>
#include <utility>

#include "indicators/cci/cci.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::cci {

struct CciDriver {
    static constexpr std::size_t inputs = 3;
    // The period is tested before the series, as in the single-series call.
    static constexpr bool range_first = true;
    using State = IndicatorState;
    using Lane = bool;
    using Params = lanes::PeriodParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{math::to_period(o[0])};
    }
    static std::uint64_t min_len(const Params& p) { return cci::min_len(p.period); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }
};

struct CciAssets : CciDriver {
    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p.period, sel, Rule{1, true});
    }
};

struct CciOptions : CciDriver {
    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p.period, sel, rule_for(p.period));
    }
};

}  // namespace kelvox::indicators::cci

namespace kelvox::indicators::by_asset::cci {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::cci::CciAssets> indicator_by_assets(
    const std::array<::kelvox::common::Inputs<3>, N>& assets, std::span<const double> options,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_assets<::kelvox::indicators::cci::CciAssets, N>(assets, options, sel);
}
}  // namespace kelvox::indicators::by_asset::cci

namespace kelvox::indicators::by_option::cci {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::cci::CciOptions> indicator_by_options(
    const ::kelvox::common::Inputs<3>& inputs, const std::array<std::span<const double>, N>& option_sets,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_options<::kelvox::indicators::cci::CciOptions, N>(inputs, option_sets, sel);
}
}  // namespace kelvox::indicators::by_option::cci
