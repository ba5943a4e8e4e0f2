/*
 * Both entry points hand the work to the shared running-total kernel, with Bars as the per-bar
 * rule. indicator checks its options first; batch_indicator continues from the stored previous
 * close and total.
 */
#include "indicators/wad/wad.hpp"

namespace kelvox::indicators::wad {

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs) {
    return kernels::running_total::advance<Bars>(*this, inputs);
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options, common::OptionalOutputs) {
    if (auto c = options::check<Options>(inputs, options); !c) return c.error();
    return kernels::running_total::whole<Bars>(inputs);
}

}  // namespace kelvox::indicators::wad
