/*
 * Binds the Donchian channel to Python. Binding names the inputs high and low, the period option
 * and the lower, middle and upper outputs, and shows all three as one overlay group. It also
 * selects the named-state docstrings, a repr and no short texts under the label DonchianChannel
 * with the state class DonchianChannelState.
 */
#include "indicators/donchianchannel/donchianchannel.hpp"
#include "indicators/donchianchannel/donchianchannel_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::donchianchannel {

// First wording with the mixed-case label "DonchianChannel"; every callable
// carries its text signature alone.
struct Binding : python::binder::FirstWording {
    using Options = donchianchannel::Options;
    static constexpr std::string_view ins[] = {"high", "low"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"lower", "middle", "upper"};
    static constexpr types::DisplayGroup groups[] = {
        {"donchianchannel", "Donchian Channel", outs, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"donchianchannel", "Donchian Channel", ins,    opts,
                                               outs,              {},                 groups, types::IndicatorType::Trend};

    static constexpr std::string_view label = "DonchianChannel";
    static constexpr std::string_view state_class = "DonchianChannelState";
    static constexpr const char* class_doc = python::docs::named_state_class_doc;
    static constexpr const char* get_info = python::docs::named_state_info;
    static constexpr bool repr = true;
    static constexpr auto short_texts = python::docs::no_short_texts;
};

}  // namespace kelvox::indicators::donchianchannel

// Registers the module as donchianchannel, with Binding supplying its names, info and texts.
KELVOX_BIND_MODULE(donchianchannel, kelvox::indicators::donchianchannel::Binding)
