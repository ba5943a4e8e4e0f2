/*
 * Registers the Keltner channel with the Python binder. Binding names the three inputs and the two
 * options, and lists the three main outputs and the two optional ones in the order compute returns
 * them: [lower, middle, upper, atr, tr]. The lanes header is included next to the single-series
 * one.
 */
#include "indicators/keltnerchannel/keltnerchannel.hpp"
#include "indicators/keltnerchannel/keltnerchannel_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::keltnerchannel {

// First wording with the mixed-case label "KeltnerChannel". Registered, but
// not named by list_indicators. Every callable carries its text signature
// alone.
struct Binding : python::binder::FirstWording {
    using Options = keltnerchannel::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"period", "step"};
    static constexpr std::string_view outs[] = {"lower", "middle", "upper"};
    static constexpr std::string_view opt_outs[] = {"atr", "tr"};
    // The three channel lines form an overlay on the price, and atr and tr form a separate
    // Indicator group; opt_outs follows output slots 3 and 4.
    static constexpr types::DisplayGroup groups[] = {
        {"keltnerchannel", "Keltner Channel", outs, "", types::DisplayType::Overlay},
        {"atr_tr", "True Range", opt_outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"keltnerchannel", "Keltner Channel", ins,    opts,
                                               outs,             opt_outs,          groups, types::IndicatorType::Volatility};

    static constexpr std::string_view label = "KeltnerChannel";
    static constexpr std::string_view state_class = "KeltnerChannelState";
    static constexpr const char* class_doc = python::docs::named_state_class_doc;
    static constexpr const char* get_info = python::docs::named_state_info;
    static constexpr bool repr = true;
    static constexpr auto short_texts = python::docs::no_short_texts;
};

}  // namespace kelvox::indicators::keltnerchannel

KELVOX_BIND_MODULE(keltnerchannel, kelvox::indicators::keltnerchannel::Binding)
