/*
 * Describes the high-pass filter to the Python binder: one input, one option "period", one output
 * "highpass" and no optional outputs. The single output is drawn in its own indicator panel.
 */
#include "indicators/highpass/highpass.hpp"
#include "indicators/highpass/highpass_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::highpass {

struct Binding : python::binder::Defaults {
    using Options = highpass::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"highpass"};
    // The group reuses outs, so the panel shows exactly the one output.
    static constexpr types::DisplayGroup groups[] = {
        {"highpass", "Ehlers High Pass", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{
        "highpass", "Ehlers High Pass Filter", ins, opts, outs, {}, groups, types::IndicatorType::Math};
};

}  // namespace kelvox::indicators::highpass

KELVOX_BIND_MODULE(highpass, kelvox::indicators::highpass::Binding)
