/*
 * Registers the positive volume index as the Python module pvi. It takes close and volume and
 * shows the single pvi line in its own indicator panel, typed as a volume indicator.
 */
#include "indicators/pvi/pvi.hpp"
#include "indicators/pvi/pvi_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::pvi {

// Second wording, no options, no multi-option path; simd_by_assets takes
// optional_outputs without a default.
struct Binding : python::binder::Defaults {
    using Options = pvi::Options;
    static constexpr std::string_view ins[] = {"close", "volume"};
    static constexpr std::string_view outs[] = {"pvi"};
    static constexpr types::DisplayGroup groups[] = {{"pvi", "PVI", outs, "", types::DisplayType::Indicator}};
    // The two empty braces give no option names and no optional outputs, in line with has_options
    // being false.
    static constexpr types::IndicatorInfo info{"pvi", "Positive Volume Index", ins, {}, outs, {}, groups,
                                               types::IndicatorType::Volume};

    static constexpr bool has_options = false;
    static constexpr bool assets_outputs_required = true;
};

}  // namespace kelvox::indicators::pvi

KELVOX_BIND_MODULE(pvi, kelvox::indicators::pvi::Binding)
