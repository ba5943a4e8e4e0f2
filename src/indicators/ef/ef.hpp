// Efficiency ratio of one series: over the last `period` one-step changes,
// the absolute net change divided by the sum S of the absolute changes (+0.0
// when S is exactly zero). S runs: each step adds the entering change, then
// subtracts the leaving one. n inputs give n - period outputs; the first
// belongs to input position `period`.
#pragma once
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/efficiency.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::ef {

// One period of at least 1 (NaN fails: it would truncate to 0, for which
// the window and the seed do not exist); the shortest series is the period
// plus one.
struct Options : options::Period<1> {
    static const char* range_message(std::span<const double> o) {
        return valid(o) ? nullptr : "Invalid options: period >= 1";
    }
};

// |net| / S, or +0.0 when S is exactly zero (a NaN S gives NaN).
inline double ratio(double net, double sum) { return kernels::efficiency::ratio(net, sum); }

// The seed over x[0] .. x[period]: S = |x[1] - x[0]| + ... + |x[p] - x[p - 1]|
// added strictly in index order; writes the first ratio, |x[p] - x[0]| / S,
// to out[0] and returns S. Needs period >= 1, period + 1 values and one
// output slot (internal error otherwise).
double init(common::Slice series, std::uint64_t period, std::span<double> out);

// The steady-state run: `w` holds period + 1 history values followed by n
// new ones; writes n outputs and returns S after the last. Each step is
// (S + entering change) - leaving change.
double advance(const double* w, double* out, std::size_t n, std::size_t period, double sum);

struct IndicatorState {
    ring_buffer::SlidingWindow real;  // the last period + 1 inputs, oldest first
    std::uint64_t period = 0;
    double sum = 0.0;  // carried forward, never recomputed from `real`

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("real", &IndicatorState::real),
                               json::field("period", &IndicatorState::period),
                               json::field("sum", &IndicatorState::sum));
    }

    // The state after a run over `series`: a copy of its last period + 1
    // values (internal error when the series is shorter).
    static IndicatorState create(common::Slice series, std::uint64_t period, double sum);

    // One output per new value. An empty slice is NotEnoughData, a window
    // that does not match the period InvalidIndicatorState; both leave the
    // state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // Period at least 1 and a window of exactly period + 1 values.
    json::state_check::Verdict validate() const;
};

// A period below 1 or NaN is InvalidOptions (tested first); a series shorter
// than p + 1 (saturating) is NotEnoughData. Outputs: [ef] of n - p values.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::ef
