/*
 * APO's single-series entry point, which passes inputs, options and output selection unchanged to
 * the EMA-difference indicator instantiated with APO's Shape.
 */
#include "indicators/apo/apo.hpp"

namespace kelvox::indicators::apo {

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    return ed::indicator<Shape>(inputs, options, sel);
}

}  // namespace kelvox::indicators::apo
