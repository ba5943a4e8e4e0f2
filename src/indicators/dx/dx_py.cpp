/*
 * Describes DX to the Python binder: three price inputs, the period option, the dx output, and atr
 * and tr as optional outputs 0 and 1. KELVOX_BIND_MODULE receives the Binding with the lane entry
 * points from dx_lanes.hpp.
 */
#include "indicators/dx/dx.hpp"
#include "indicators/dx/dx_doc.hpp"
#include "indicators/dx/dx_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::dx {

// Second wording; an empty class docstring, and only simd_by_assets carries
// text besides its signature.
struct Binding : python::binder::Defaults {
    using Options = dx::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"dx"};
    // The order here is the order of the optional-output flags, so index 0 is atr and index 1 is
    // tr.
    static constexpr std::string_view opt_outs[] = {"atr", "tr"};
    static constexpr std::string_view group1[] = {"atr", "tr"};
    // atr and tr share one display group because both are measured in price-range units.
    static constexpr types::DisplayGroup groups[] = {{"dx", "DX", outs, "", types::DisplayType::Indicator},
                                                     {"atr_tr", "True Range", group1, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"dx", "Directional Movement Index", ins, opts, outs, opt_outs,
                                               groups, types::IndicatorType::Trend};

    // Deliberately empty, so the state class carries no docstring text.
    static constexpr const char* class_doc = "";
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::dx

KELVOX_BIND_MODULE(dx, kelvox::indicators::dx::Binding)
