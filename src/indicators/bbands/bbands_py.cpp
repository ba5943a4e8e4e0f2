/*
 * Describes BBANDS to the Python binder: one real input, the period and std_dev options, three
 * band outputs in one overlay group, and the docstrings of its indicator, multi-asset and batch
 * entry points. KELVOX_BIND_MODULE builds the bbands submodule from this Binding.
 */
#include "indicators/bbands/bbands.hpp"
#include "indicators/bbands/bbands_doc.hpp"
#include "indicators/bbands/bbands_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::bbands {

// First wording with the label "BBANDS"; the wrapper tests the options' range.
struct Binding : python::binder::FirstWording {
    using Options = bbands::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period", "std_dev"};
    // Ordered lower, middle, upper, matching BandsKernel's writes: y[0] is mean - width * dev,
    // y[1] the mean and y[2] mean + width * dev.
    static constexpr std::string_view outs[] = {"bbands_lower", "bbands_middle", "bbands_upper"};
    // All three outputs share this one group, so they are drawn together as a single overlay
    // labelled BBANDS.
    static constexpr types::DisplayGroup groups[] = {{"bbands", "BBANDS", outs, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"bbands", "Bollinger Bands", ins,    opts,
                                               outs,     {},                groups, types::IndicatorType::Volatility};

    static constexpr const char* class_doc = python::docs::named_state_class_doc;
    static constexpr const char* get_info = python::docs::named_state_info;
    static constexpr bool repr = true;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr auto short_texts = python::docs::brief_short_texts;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;
};

}  // namespace kelvox::indicators::bbands

KELVOX_BIND_MODULE(bbands, kelvox::indicators::bbands::Binding)
