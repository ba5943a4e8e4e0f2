/*
 * Single-series Aroon oscillator: the inputs and period pass Aroon's option check, whose error is
 * returned as is, then Aroon's shared computation runs in oscillator form with the caller's
 * selection.
 */
#include "indicators/aroonosc/aroonosc.hpp"

namespace kelvox::indicators::aroonosc {

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    return aroon::compute<true>(inputs, checked->period, sel);
}

}  // namespace kelvox::indicators::aroonosc
