// Trend mode of one series: the homodyne discriminator and the cyber cycle
// run side by side on the prices; a peak of the cycle's magnitude decays by
// 0.991 a bar, and a bar is in trend mode (1.0) when the cycle's magnitude
// is below a fifth of that peak. alpha in (0, 1) fixes the cyber cycle's
// smoothing; alpha 0 takes it each bar from the dominant cycle,
// 2 / (max(period, 3) + 1). The first output is for input 55; n inputs give
// n - 55 outputs.
#pragma once
#include <cmath>
#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/cybercycle/cybercycle.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::trendmode {

namespace hd = homodynediscriminator;
namespace cc = cybercycle;

inline constexpr std::size_t input_count = 1;
// Bars before the first output.
inline constexpr std::size_t warm_up_length = 55;

inline bool adaptive(double alpha) { return alpha == 0.0; }
inline cc::Multipliers stored_multipliers(double alpha) {
    return alpha > 0.0 ? cc::multipliers_for(alpha) : cc::Multipliers{0.0, 0.0, 0.0};
}

// Options [alpha], 0 <= alpha < 1 (NaN fails), tested before the data on
// every path; the shortest series is the warm-up and one value whatever
// alpha (min_data reads no option). The working form keeps the multipliers
// of a fixed alpha, which every bar reads. The cyber-cycle Fisher transform
// shares these facts.
struct Options {
    static constexpr std::size_t count = 1;
    struct Params {
        double alpha = 0.0;
        cc::Multipliers multipliers{};
    };
    static constexpr bool range_first = true;
    static bool valid(std::span<const double> o) { return o[0] >= 0.0 && o[0] < 1.0; }
    static Params parse(std::span<const double> o) { return {o[0], stored_multipliers(o[0])}; }
    static std::uint64_t min_len(const Params&) { return warm_up_length + 1; }
    static math::MinLen min_data(std::span<const double>) { return warm_up_length + 1; }
};
// The multipliers a bar uses: alpha's, or in adaptive mode those of
// 2 / (maxNum(period, 3) + 1) with the bar's dominant-cycle period.
inline cc::Multipliers bar_multipliers(double alpha, const cc::Multipliers& fixed, double smooth_period) {
    if (!adaptive(alpha)) return fixed;
    return cc::multipliers_for(2.0 / (math::max_num(smooth_period, 3.0) + 1.0));
}

struct Bar {
    double trendmode, cycle, peak;
};
// The cyber cycle step with multipliers m on price x, then the peak.
inline Bar trend_step(cc::State& c, double& pk, double x, const cc::Multipliers& m) {
    double cycle = 0.0;
    cc::run_cycle(&x, 1, c, m, &cycle, nullptr);
    pk = math::max_num(pk * 0.991, std::fabs(cycle));
    const double trend = (std::fabs(cycle) < pk * 0.2 && pk > 0.0) ? 1.0 : 0.0;
    return {trend, cycle, pk};
}

// Where a bar's outputs go (null: not selected).
struct Areas {
    double* trendmode;
    double* cycle;
    double* peak;
    void put(std::size_t i, const Bar& b) const {
        trendmode[i] = b.trendmode;
        if (cycle) cycle[i] = b.cycle;
        if (peak) peak[i] = b.peak;
    }
};

struct State {
    hd::State hd;
    cc::State cc;
    double pk = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("hd", &State::hd), json::field("cc", &State::cc),
                               json::field("pk", &State::pk));
    }
    json::state_check::Verdict validate() const {
        if (auto v = hd.validate()) return v;
        return cc.validate();
    }

    // Bars 0 .. 55, writing the outputs of bar 55 to element 0 of each area.
    static State init_state(common::Slice prices, const Areas& out, double alpha);
};

// The bar step over prices[0 .. n), output i of each area for price i.
void run_trendmode(const double* prices, std::size_t n, State& state, const cc::Multipliers& m, const Areas& out,
                   double alpha);

struct IndicatorState {
    double alpha = 0.0;
    cc::Multipliers multipliers{0.0, 0.0, 0.0};
    State state;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("alpha", &IndicatorState::alpha),
                               json::field("multipliers", &IndicatorState::multipliers),
                               json::field("state", &IndicatorState::state));
    }
    // alpha as the option takes it, [0, 1), and the multipliers it makes.
    json::state_check::Verdict validate() const;

    // [trendmode, cycle, peak] per new value; an empty slice is NotEnoughData.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});
};

Areas areas_of(common::Outputs& o, std::size_t from);

// Outputs [trendmode, cycle, peak] and the state; options [alpha], 0 <= alpha < 1.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::trendmode
