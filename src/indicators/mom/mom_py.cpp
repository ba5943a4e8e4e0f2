/*
 * Registers MOM with Python: input real, option period, one output mom shown as an indicator
 * rather than an overlay, of the momentum type, using the lane entry points of mom_lanes.hpp.
 */
#include "indicators/mom/mom.hpp"
#include "indicators/mom/mom_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::mom {

// Second wording; the functions carry only their text signatures.
struct Binding : python::binder::Defaults {
    using Options = mom::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"mom"};
    static constexpr types::DisplayGroup groups[] = {{"mom", "MOM", outs, "", types::DisplayType::Indicator}};
    // The empty braces list the optional outputs; MOM has none.
    static constexpr types::IndicatorInfo info{"mom", "Momentum", ins,    opts,
                                               outs,  {},         groups, types::IndicatorType::Momentum};
};

}  // namespace kelvox::indicators::mom

KELVOX_BIND_MODULE(mom, kelvox::indicators::mom::Binding)
