/*
 * Describes the sine wave indicator to the Python binder: one input series, one period option, and
 * two outputs shown together in one display group under the cycle type, with an empty class
 * docstring.
 */
#include "indicators/msw/msw.hpp"
#include "indicators/msw/msw_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::msw {

struct Binding : python::binder::Defaults {
    using Options = msw::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    // The order follows the kernel's outputs: entry 0 is the sine, entry 1 the lead 45 degrees
    // ahead.
    static constexpr std::string_view outs[] = {"msw_sine", "msw_lead"};
    static constexpr types::DisplayGroup groups[] = {{"msw", "MSW", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"msw", "Mesa Sine Wave", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Cycle};
    static constexpr const char* class_doc = "";
    static constexpr bool assets_outputs_required = true;
};

}  // namespace kelvox::indicators::msw

KELVOX_BIND_MODULE(msw, kelvox::indicators::msw::Binding)
