#include "indicators/supersmoother/supersmoother.hpp"

#include <bit>
#include <cmath>
#include <string>

namespace kelvox::indicators::supersmoother {

Multipliers multipliers_for(std::uint64_t period) {
    // The constants are the doubles as written, not derived from sqrt(2).
    const double f = 3.141592653589793 / static_cast<double>(period);
    const double a = std::exp(f * -1.414);
    const double k = std::cos(f * 1.414);
    const double e = std::exp(f * -2.828);
    const double c2 = k * (a + a);
    return {c2, -e, e + (1.0 - c2)};
}

json::state_check::Verdict check_multipliers(const Multipliers& found, std::string_view field) {
    const std::string f(field);
    // c3 falls with the period, from period 1's toward -1.
    const double c3 = found[1];
    const double top = multipliers_for(1)[1], bottom = multipliers_for(math::u64_max)[1];
    if (auto v = json::state_check::check_number_in(c3, f + "[1]", bottom, false, top, false)) return v;
    // The first period whose c3 is at most the restored one, by bisection.
    std::uint64_t lo = 1, hi = math::u64_max;
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (multipliers_for(mid)[1] <= c3)
            hi = mid;
        else
            lo = mid + 1;
    }
    const Multipliers first = multipliers_for(lo);
    if (auto v = json::state_check::check_value(c3, f + "[1]", first[1])) return v;
    // Neighbouring periods of about 10^8 and more can share a c3: any of them
    // may have made the triple.
    for (std::uint64_t p = lo, tries = 0; tries < search_span && p != 0; ++p, ++tries) {
        const Multipliers m = multipliers_for(p);
        if (std::bit_cast<std::uint64_t>(m[1]) != std::bit_cast<std::uint64_t>(c3)) break;
        if (std::bit_cast<std::uint64_t>(m[0]) == std::bit_cast<std::uint64_t>(found[0]) &&
            std::bit_cast<std::uint64_t>(m[2]) == std::bit_cast<std::uint64_t>(found[2]))
            return std::nullopt;
    }
    if (auto v = json::state_check::check_value(found[0], f + "[0]", first[0])) return v;
    return json::state_check::check_value(found[2], f + "[2]", first[2]);
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    return kernels::iir::compute<Filter>(inputs, options);
}

}  // namespace kelvox::indicators::supersmoother
