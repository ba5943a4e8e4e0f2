/*
 * Registers the ADX indicator with the Python binder. KELVOX_BIND_MODULE reads Binding's static
 * members to get the names, the options, the display groups and the docstrings. It connects them
 * to the single-series code in adx.hpp and to the lane driver in adx_lanes.hpp.
 */
#include "indicators/adx/adx.hpp"
#include "indicators/adx/adx_doc.hpp"
#include "indicators/adx/adx_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::adx {

// First wording, with the option count tested before the input count and
// computation errors of `indicator` raised as ValueError "Calculation
// error: {}".
struct Binding : python::binder::FirstWording {
    using Options = adx::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"adx"};
    // This order must match output indices 1 .. 3 of both the single-series call and
    // AdxDriver::seed: dx and atr with n - p values, then tr with n - 1.
    static constexpr std::string_view opt_outs[] = {"dx", "atr", "tr"};
    // Each name appears in exactly one display group, so the four outputs split into two charts.
    static constexpr std::string_view group0[] = {"adx", "dx"};
    static constexpr std::string_view group1[] = {"atr", "tr"};
    static constexpr types::DisplayGroup groups[] = {
        {"adx_dx", "Directional Index", group0, "", types::DisplayType::Indicator},
        {"true_range", "True Range", group1, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"adx", "Average Directional Index", ins, opts, outs, opt_outs,
                                               groups, types::IndicatorType::Trend};

    static constexpr auto order = python::binder::Order::OptionsFirst;
    static constexpr auto indicator_errors = python::binder::IndicatorErrors::CalcValueError;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = python::docs::listed_batch;
};

}  // namespace kelvox::indicators::adx

KELVOX_BIND_MODULE(adx, kelvox::indicators::adx::Binding)
