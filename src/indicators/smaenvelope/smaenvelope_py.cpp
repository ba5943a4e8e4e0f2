/*
 * Registers the smaenvelope Python submodule. Binding gives one input, the period and percentage
 * options and three outputs drawn as one overlay group, and names its own continuation state
 * class, documented with the named-state texts.
 */
#include "indicators/smaenvelope/smaenvelope.hpp"
#include "indicators/smaenvelope/smaenvelope_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::smaenvelope {

// First wording; every function's docstring is its signature alone.
struct Binding : python::binder::FirstWording {
    using Options = smaenvelope::Options;
    static constexpr std::string_view ins[] = {"real"};
    // This order matches Options, where o[0] is the period and o[1] is the percentage that parse
    // divides by 100.
    static constexpr std::string_view opts[] = {"period", "percentage"};
    // The same order in which indicator and batch_indicator fill their outputs: lower, middle,
    // upper.
    static constexpr std::string_view outs[] = {"lower", "middle", "upper"};
    static constexpr types::DisplayGroup groups[] = {
        {"smaenvelope", "SMA Envelope", outs, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"smaenvelope", "SMA Envelope", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Trend};

    static constexpr std::string_view label = "SmaEnvelope";
    // The Python-facing class name of the continuation state, separate from the json_name the C++
    // state uses.
    static constexpr std::string_view state_class = "SmaEnvelopeState";
    static constexpr const char* class_doc = python::docs::named_state_class_doc;
    static constexpr const char* get_info = python::docs::named_state_info;
    static constexpr auto short_texts = python::docs::no_short_texts;
    static constexpr bool repr = true;
};

}  // namespace kelvox::indicators::smaenvelope

KELVOX_BIND_MODULE(smaenvelope, kelvox::indicators::smaenvelope::Binding)
