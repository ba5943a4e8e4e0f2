/*
 * Registers the cyber cycle with the Python binder: one input, real; one option, alpha; a
 * cybercycle output plus an optional trigger. Both are drawn in one cycle-type group, and the
 * minimum data is the fixed warm-up plus one.
 */
#include "indicators/cybercycle/cybercycle.hpp"
#include "indicators/cybercycle/cybercycle_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::cybercycle {

struct Binding : python::binder::Defaults {
    using Options = cybercycle::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"alpha"};
    static constexpr std::string_view outs[] = {"cybercycle"};
    static constexpr std::string_view optional[] = {"trigger"};
    static constexpr std::string_view group_outs[] = {"cybercycle", "trigger"};
    static constexpr types::DisplayGroup groups[] = {
        {"cybercycle", "Ehlers Cyber Cycle", group_outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"cybercycle", "Ehlers CyberCycle", ins, opts, outs, optional, groups,
                                               types::IndicatorType::Cycle};

    // Reads no option, so any list is answered (no count test).
    static python::binder::MinData min_data(std::span<const double> o) {
        // Options::min_data ignores its argument and returns 7 for any option list.
        return python::binder::min_len(Options::min_data(o));
    }
};

}  // namespace kelvox::indicators::cybercycle

KELVOX_BIND_MODULE(cybercycle, kelvox::indicators::cybercycle::Binding)
