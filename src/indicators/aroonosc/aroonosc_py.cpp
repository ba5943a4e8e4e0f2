/*
 * Describes the aroonosc Python submodule to the binder. The oscillator is the one required output
 * and the two Aroon lines are optional, each set drawn as its own display group; only the
 * multi-asset docstring is set here.
 */
#include "indicators/aroonosc/aroonosc.hpp"
#include "indicators/aroonosc/aroonosc_doc.hpp"
#include "indicators/aroonosc/aroonosc_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::aroonosc {

struct Binding : python::binder::Defaults {
    using Options = aroonosc::Options;
    static constexpr std::string_view ins[] = {"high", "low"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"aroonosc"};
    // The order matches the selection entries and the header's output layout [aroonosc,
    // aroon_down, aroon_up].
    static constexpr std::string_view opt_outs[] = {"aroon_down", "aroon_up"};
    static constexpr types::DisplayGroup groups[] = {
        {"aroonosc", "AROONOSC", outs, "", types::DisplayType::Indicator},
        {"aroon_down_aroon_up", "Aroon", opt_outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"aroonosc", "Aroon Oscillator", ins, opts, outs, opt_outs, groups,
                                               types::IndicatorType::Trend};

    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::aroonosc

KELVOX_BIND_MODULE(aroonosc, kelvox::indicators::aroonosc::Binding)
