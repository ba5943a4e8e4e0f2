/*
 * Computes the SMA envelope for one series and continues it from a saved state. indicator sums the
 * first period values, then advance slides that sum forward and writes lower, middle and upper.
 * create keeps the last period inputs and the final sum, so batch_indicator can slide the same sum
 * over new data through the window's slide callback. validate rejects a restored state whose
 * factors differ from what the options would give.
 */
#include "indicators/smaenvelope/smaenvelope.hpp"

#include <cmath>

#include "core/internal_error.hpp"

namespace kelvox::indicators::smaenvelope {

// A leaf function: the running sum stays in a register across the loop.
[[gnu::noinline]] double advance(const double* x, std::size_t count, std::size_t period, double sum,
                                 double mean_factor, double band_factor, double* lower, double* middle,
                                 double* upper) {
    for (std::size_t i = 0; i < count; ++i) {
        // The difference is rounded before it is added, the same order the lane kernel uses, which
        // keeps single-series and lane results bit-identical. Example: period 3, x = 1,2,3,4 and
        // starting sum 6: step 0 adds 4 - 1 and gives 9, so middle is about 3, and with percentage
        // 10 the bands are 2.7 and 3.3.
        sum = sum + (x[period + i] - x[i]);
        const Bands<double> b = bands(sum, mean_factor, band_factor);
        lower[i] = b.lower;
        middle[i] = b.middle;
        upper[i] = b.upper;
    }
    return sum;
}

IndicatorState IndicatorState::create(std::span<const double> data, std::uint64_t period, double sum,
                                      double mean_factor, double band_factor) {
    ensure(period <= data.size(), "smaenvelope: series shorter than the period");
    IndicatorState s;
    // Only the last period values are copied, oldest first; they are the leaving values of the
    // next continuation.
    s.real.assign(data.end() - static_cast<std::ptrdiff_t>(period), data.end());
    s.sum = sum;
    s.period = period;
    s.multipliers = {mean_factor, band_factor};
    return s;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (period == 0) return json::state_check::period_below_one(period);
    if (auto v = json::state_check::check_length(real.size(), "real", period)) return v;
    // The mean factor is checked against multiplier_for(period), so a restored state divides
    // exactly as a fresh run does.
    if (auto v = json::state_check::check_value(multipliers[0], "multipliers[0]", multiplier_for(period))) return v;
    // A percentage above 0 makes a fraction of +0.0 or more (the tiniest
    // ones underflow to +0.0), never -0.0.
    const double band = multipliers[1];
    if (auto v = json::state_check::check_number_at_least(band, "multipliers[1]", 0.0)) return v;
    // -0.0 compares equal to 0.0, so the at-least test lets it through and signbit rejects it
    // here.
    if (std::signbit(band)) return json::state_check::value_out_of_range(band, "multipliers[1] >= 0.0");
    return std::nullopt;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const common::Slice x = inputs[0];
    // Both refusals return before any member changes, so the state stays usable.
    if (x.empty()) return IndicatorError::NotEnoughData;
    // A window of the wrong size would make advance read the wrong leaving values.
    if (period == 0 || real.size() != period) return IndicatorError::InvalidIndicatorState;

    const std::size_t k = x.size();
    const std::size_t p = real.size();
    // k new inputs give k values per output, because the window already holds the period history
    // values.
    common::Outputs out = common::allocate_outputs({k, k, k});
    // The callback's buffer is taken as period history values followed by the k new ones, the
    // layout advance expects; the returned sum replaces the stored one.
    sum = real.slide(x, [&](const double* c) {
        return advance(c, k, p, sum, multipliers[0], multipliers[1], out[0].data(), out[1].data(), out[2].data());
    });
    return out;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;
    const common::Slice x = inputs[0];

    const std::size_t n = x.size();
    // Taken from multiplier_for, so the stored factor passes the check in validate.
    const double mean_factor = multiplier_for(p);
    const double band_factor = checked->band_factor;
    double sum = 0.0;
    // Warm-up over the first p values. Example: p = 3 and x = 1,2,3,4,5 give sum 6 and n - p = 2
    // outputs, the first belonging to x[3].
    for (std::size_t i = 0; i < p; ++i) sum += x[i];

    common::Outputs out = common::allocate_outputs({n - p, n - p, n - p});
    sum = advance(x.data(), n - p, p, sum, mean_factor, band_factor, out[0].data(), out[1].data(), out[2].data());
    // The returned state holds the last p inputs and the final sum, ready for batch_indicator.
    return std::pair{std::move(out), IndicatorState::create(x, p, sum, mean_factor, band_factor)};
}

}  // namespace kelvox::indicators::smaenvelope
