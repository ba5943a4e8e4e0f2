/*
 * Describes the zlema indicator to the Python binder through Binding: one real input, a period
 * option and one zlema output, with no optional outputs. The outputs are drawn as one overlay
 * group, and simd_by_assets gets its own docstring. KELVOX_BIND_MODULE at the end receives this
 * struct under the module name zlema.
 */
#include "indicators/zlema/zlema.hpp"
#include "indicators/zlema/zlema_doc.hpp"
#include "indicators/zlema/zlema_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::zlema {

struct Binding : python::binder::Defaults {
    using Options = zlema::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"zlema"};
    // The group reuses outs, so the display group lists exactly the zlema output.
    static constexpr types::DisplayGroup groups[] = {{"zlema", "ZLEMA", outs, "", types::DisplayType::Overlay}};
    // The empty braces give an empty list of optional outputs.
    static constexpr types::IndicatorInfo info{"zlema", "Zero Lag Exponential Moving Average", ins, opts, outs, {},
                                               groups, types::IndicatorType::Trend};

    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::zlema

KELVOX_BIND_MODULE(zlema, kelvox::indicators::zlema::Binding)
