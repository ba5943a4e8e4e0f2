/*
 * Registers Elder-ray with the Python binder: Binding names the three input series, the one period
 * option, the two required outputs and the optional EMA, and the module macro at the end builds
 * the submodule from it. The lane entry points come from elderray_lanes.hpp.
 */
#include "indicators/elderray/elderray.hpp"
#include "indicators/elderray/elderray_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::elderray {

// First wording; every function's docstring is its signature alone.
struct Binding : python::binder::FirstWording {
    using Options = elderray::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"bull", "bear"};
    // This single name is optional output 0 in elderray.hpp, so selecting it fills the EMA slot
    // the header describes.
    static constexpr std::string_view optional[] = {"ema"};
    // The powers are differences from the EMA and form the Indicator group; the EMA keeps the
    // inputs' price units and is grouped as an Overlay.
    static constexpr types::DisplayGroup groups[] = {{"elderray", "Elder-ray", outs, "", types::DisplayType::Indicator},
                                                     {"ema", "EMA", optional, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"elderray", "Elder-ray", ins, opts, outs, optional, groups,
                                               types::IndicatorType::Trend};

    static constexpr std::string_view label = "ElderRay";
    static constexpr std::string_view state_class = "ElderRayState";
    static constexpr const char* class_doc = python::docs::named_state_class_doc;
    static constexpr const char* get_info = python::docs::named_state_info;
    static constexpr auto short_texts = python::docs::no_short_texts;
    static constexpr bool repr = true;
};

}  // namespace kelvox::indicators::elderray

KELVOX_BIND_MODULE(elderray, kelvox::indicators::elderray::Binding)
