#include "indicators/aroonosc/aroonosc.hpp"

namespace kelvox::indicators::aroonosc {

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const Result<std::uint64_t> p = aroon::checked_period(inputs, options);
    if (!p) return p.error();
    return aroon::compute<true>(inputs, p.value(), sel);
}

math::MinLen min_data(std::span<const double> options) { return aroon::min_data(options); }

}  // namespace kelvox::indicators::aroonosc
