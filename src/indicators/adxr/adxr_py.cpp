/*
 * Registers ADXR with the Python binder using the default wording. Binding supplies the names,
 * display groups and simd_by_assets docstring that KELVOX_BIND_MODULE exposes. It also connects
 * the single-series code in adxr.hpp with the lane driver in adxr_lanes.hpp.
 */
#include "indicators/adxr/adxr.hpp"
#include "indicators/adxr/adxr_doc.hpp"
#include "indicators/adxr/adxr_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::adxr {

// Second wording; no class docstring, and only simd_by_assets carries text
// besides its signature.
struct Binding : python::binder::Defaults {
    using Options = adxr::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"adxr"};
    // This order must match Targets and the output indices 1 .. 4 used by indicator() and
    // AdxrDriver::seed.
    static constexpr std::string_view opt_outs[] = {"adx", "dx", "atr", "tr"};
    // adxr shares a chart with adx and dx, so the rating is drawn against the ADX it averages.
    static constexpr std::string_view group0[] = {"adxr", "adx", "dx"};
    static constexpr std::string_view group1[] = {"atr", "tr"};
    static constexpr types::DisplayGroup groups[] = {
        {"adxr_adx_dx", "Directional Index", group0, "", types::DisplayType::Indicator},
        {"true_range", "True Range", group1, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"adxr", "Average Directional Movement Rating", ins, opts, outs,
                                               opt_outs, groups, types::IndicatorType::Trend};

    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::adxr

KELVOX_BIND_MODULE(adxr, kelvox::indicators::adxr::Binding)
