/*
 * Forwards the TSF indicator call to LINREG's shared computation, with the forecast selected as
 * the main output.
 */
#include "indicators/tsf/tsf.hpp"

namespace kelvox::indicators::tsf {

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    // Option checks, length checks and the fit all happen inside linreg::compute.
    return linreg::compute<linreg::Main::Tsf>(inputs, options, sel);
}

}  // namespace kelvox::indicators::tsf
