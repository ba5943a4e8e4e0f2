/*
 * Both OBV entry points hand the work to the running-total kernel with the Bars rules. The
 * continuation advances the stored total and close, and the whole-series call first checks the
 * options against the inputs.
 */
#include "indicators/obv/obv.hpp"

namespace kelvox::indicators::obv {

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs) {
    return kernels::running_total::advance<Bars>(*this, inputs);
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options, common::OptionalOutputs) {
    if (auto c = options::check<Options>(inputs, options); !c) return c.error();
    return kernels::running_total::whole<Bars>(inputs);
}

}  // namespace kelvox::indicators::obv
