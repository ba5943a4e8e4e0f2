#include "indicators/ef/ef.hpp"
#include "indicators/ef/ef_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::ef {

// First wording with the mixed-case label "Ef". Registered, but not named by
// list_indicators. Every callable carries its text signature alone.
struct Binding : python::binder::FirstWording {
    using Options = ef::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"ef"};
    static constexpr types::DisplayGroup groups[] = {{"ef", "EF", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"ef", "Efficiency Ratio", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Trend};

    static constexpr std::string_view label = "Ef";
    static constexpr const char* class_doc = python::docs::named_state_class_doc;
    static constexpr bool repr = true;
    // No docstring text anywhere, not even the first wording's usual ones.
    static constexpr auto short_texts = python::docs::no_short_texts;
};

}  // namespace kelvox::indicators::ef

KELVOX_BIND_MODULE(ef, kelvox::indicators::ef::Binding)
