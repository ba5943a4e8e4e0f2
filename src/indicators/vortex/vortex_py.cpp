/*
 * Describes the vortex indicator to the Python binder: its input, option and output names, display
 * groups and metadata, the order of argument checks, how calculation errors are raised, and the
 * docstrings of its calls. The module macro at the end builds the Python module from this
 * description.
 */
#include "indicators/vortex/vortex.hpp"
#include "indicators/vortex/vortex_doc.hpp"
#include "indicators/vortex/vortex_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::vortex {

// First wording with the mixed-case label, the option count tested before
// the input count, no range test in the wrapper, and computation errors of
// `indicator` raised as ValueError "Calculation error: {}".
struct Binding : python::binder::FirstWording {
    using Options = vortex::Options;
    // Same order as the three series every vortex function takes as its inputs: high, low, close.
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"vi_up", "vi_down"};
    // The true range is the third output and is filled only when the caller selects it.
    static constexpr std::string_view optional[] = {"tr"};
    // vi_up and vi_down are shown together as one group, and the true range as a group of its own.
    static constexpr types::DisplayGroup groups[] = {{"vortex", "Vortex", outs, "", types::DisplayType::Indicator},
                                                     {"tr", "True Range", optional, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"vortex", "Vortex", ins,    opts,
                                               outs,     optional, groups, types::IndicatorType::Trend};

    static constexpr std::string_view label = "Vortex";
    static constexpr auto order = python::binder::Order::OptionsFirst;
    static constexpr auto indicator_errors = python::binder::IndicatorErrors::CalcValueError;
    static constexpr const char* get_info = "Vortex State - internal state for Vortex Indicator";
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = python::docs::labelled_optional_batch;
};

}  // namespace kelvox::indicators::vortex

KELVOX_BIND_MODULE(vortex, kelvox::indicators::vortex::Binding)
