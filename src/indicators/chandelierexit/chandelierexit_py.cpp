/*
 * Describes the chandelier exit to the Python binder: its input, option and output names, the
 * optional outputs, the display groups and the doc texts. `KELVOX_BIND_MODULE` at the end builds
 * the chandelierexit module from this Binding together with the lane entry points.
 */
#include "indicators/chandelierexit/chandelierexit.hpp"
#include "indicators/chandelierexit/chandelierexit_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::chandelierexit {

// First wording under the label "ChandelierExit"; `indicator` tests the option
// ranges itself (Options::range_message); the functions and methods carry
// only their text signatures.
struct Binding : python::binder::FirstWording {
    using Options = chandelierexit::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"period", "step"};
    static constexpr std::string_view outs[] = {"long", "short"};
    // This order matches optional outputs 0 .. 3, which `batch_indicator` returns as outputs 2 ..
    // 5 (atr, tr, min, max).
    static constexpr std::string_view opt_outs[] = {"atr", "tr", "min", "max"};
    static constexpr std::string_view group1[] = {"atr", "tr"};
    static constexpr std::string_view group2[] = {"min", "max"};
    // Each group lists names from `outs` or `opt_outs`; the stops and the window extremes display
    // as Overlay and the true ranges as Indicator.
    static constexpr types::DisplayGroup groups[] = {
        {"long_short", "Exit Positions", outs, "", types::DisplayType::Overlay},
        {"atr_tr", "True Range", group1, "", types::DisplayType::Indicator},
        {"min_max", "Min & Max", group2, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"chandelierexit", "Chandelier Exit", ins, opts, outs, opt_outs,
                                               groups, types::IndicatorType::Trend};

    static constexpr std::string_view label = "ChandelierExit";
    static constexpr std::string_view state_class = "ChandelierExitState";
    static constexpr const char* class_doc = python::docs::named_state_class_doc;
    static constexpr const char* get_info = python::docs::named_state_info;
    static constexpr auto short_texts = python::docs::no_short_texts;
    static constexpr bool repr = true;
};

}  // namespace kelvox::indicators::chandelierexit

KELVOX_BIND_MODULE(chandelierexit, kelvox::indicators::chandelierexit::Binding)
