/*
 * Registers the supertrend module with the Python binder. The Binding names the three inputs, the
 * two options and the outputs, groups the outputs for display, and derives the shortest series
 * from the options.
 */
#include "indicators/supertrend/supertrend.hpp"
#include "indicators/supertrend/supertrend_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::supertrend {

// Second wording; no class docstring, the functions carry only their text
// signatures.
struct Binding : python::binder::Defaults {
    using Options = supertrend::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"period", "step"};
    static constexpr std::string_view outs[] = {"supertrend"};
    // These follow the order of the optional-output selection: index 0 atr, 1 tr, 2 medprice,
    // which become outputs 1 to 3 after the line.
    static constexpr std::string_view opt_outs[] = {"atr", "tr", "medprice"};
    // The line and the median price are both price levels, so they share the overlay group, while
    // atr and tr go to a separate indicator group.
    static constexpr std::string_view group0[] = {"supertrend", "medprice"};
    static constexpr std::string_view group1[] = {"atr", "tr"};
    static constexpr types::DisplayGroup groups[] = {
        {"supertrend", "Super Trend", group0, "", types::DisplayType::Overlay},
        {"atr_tr", "True Range", group1, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"supertrend", "Super Trend", ins, opts, outs, opt_outs, groups,
                                               types::IndicatorType::Trend};
    static constexpr std::string_view state_class = "SupertrendState";
    // p + 1 from the first option alone, as min_data of a one-period module.
    static python::binder::MinData min_data(std::span<const double> o) {
        return python::binder::reading_options<1>(o, [](std::span<const double> x) { return Options::min_data(x); });
    }
};

}  // namespace kelvox::indicators::supertrend

KELVOX_BIND_MODULE(supertrend, kelvox::indicators::supertrend::Binding)
