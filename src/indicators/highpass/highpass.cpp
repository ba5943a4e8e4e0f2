/*
 * Computes the high-pass filter's per-period constants and checks restored ones. The run itself
 * goes through the shared recursive-filter kernel.
 */
#include "indicators/highpass/highpass.hpp"

#include <cmath>
#include <string>

namespace kelvox::indicators::highpass {

Multipliers multipliers_for(std::uint64_t period) {
    // w = 2 pi / period. For example, period 4 gives w = pi / 2.
    const double w = 6.283185307179586 / static_cast<double>(period);
    double s = 0.0, c = 0.0;
    ::sincos(w, &s, &c);
    // For period 4, sin w is 1 and cos w is a tiny positive number, so alpha1 comes out as +0.0.
    const double alpha1 = (1.0 - s) / c;
    return {alpha1, gain_for(alpha1)};
}

json::state_check::Verdict check_multipliers(const Multipliers& m, std::string_view field) {
    // The bounds for alpha1 are computed once, from periods 2 and 1, and reused by every later
    // check.
    static const double lowest = multipliers_for(2)[0], highest = multipliers_for(1)[0];
    const std::string name(field);
    if (auto v = json::state_check::check_number_in(m[0], name + "[0]", lowest, false, highest, false)) return v;
    // A zero is period 4's +0.0.
    if (m[0] == 0.0 && std::signbit(m[0])) return json::state_check::check_value(m[0], name + "[0]", 0.0);
    // The gain is only accepted if it is exactly the value gain_for derives from the alpha1 just
    // checked.
    return json::state_check::check_value(m[1], name + "[1]", gain_for(m[0]));
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    // The warm-up, the stepping and the state are all handled by the generic recursive-filter
    // runner, parameterised by Filter.
    return kernels::iir::compute<Filter>(inputs, options);
}

}  // namespace kelvox::indicators::highpass
