// TRVI over N series or N periods: each unit runs the single-series steps.
// Over N series the true range is taken as max(high, pc) - min(low, pc),
// ignoring a NaN operand; over N periods it is the single-series form. Every
// output lines up with its single-series counterpart, period 1 included.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "indicators/trvi/trvi.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::trvi {

struct TrviDriver {
    static constexpr std::size_t inputs = 3;
    using State = IndicatorState;
    using Lane = bool;
    struct Params {
        std::uint64_t period = 0;
        std::uint64_t min_len = 0;  // from the option as given: 2.5 needs 5 bars
    };

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{math::to_period(o[0]), doubled(o[0])};
    }
    static std::uint64_t min_len(const Params& p) { return p.min_len; }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }
};

struct TrviAssets : TrviDriver {
    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p.period, sel, Range::Extremes);
    }
};

struct TrviOptions : TrviDriver {
    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p.period, sel, Range::Distances);
    }
};

}  // namespace kelvox::indicators::trvi

namespace kelvox::indicators::by_asset::trvi {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::trvi::TrviAssets> indicator_by_assets(
    const std::array<::kelvox::common::Inputs<3>, N>& assets, std::span<const double> options,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_assets<::kelvox::indicators::trvi::TrviAssets, N>(assets, options, sel);
}
}  // namespace kelvox::indicators::by_asset::trvi

namespace kelvox::indicators::by_option::trvi {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::trvi::TrviOptions> indicator_by_options(
    const ::kelvox::common::Inputs<3>& inputs, const std::array<std::span<const double>, N>& option_sets,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_options<::kelvox::indicators::trvi::TrviOptions, N>(inputs, option_sets, sel);
}
}  // namespace kelvox::indicators::by_option::trvi
