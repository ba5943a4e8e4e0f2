/*
 * Registers VOLATILITY with the Python binder: one input real, one option period and one output
 * volatility, shown as an indicator in its own display group, with the multi-series docstring from
 * the docs namespace and an empty class docstring.
 */
#include "indicators/volatility/volatility.hpp"
#include "indicators/volatility/volatility_doc.hpp"
#include "indicators/volatility/volatility_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::volatility {

struct Binding : python::binder::Defaults {
    using Options = volatility::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"volatility"};
    static constexpr types::DisplayGroup groups[] = {
        {"volatility", "VOLATILITY", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{
        "volatility", "Volatility Indicator", ins, opts, outs, {}, groups, types::IndicatorType::Volatility};

    static constexpr const char* class_doc = "";
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::volatility

KELVOX_BIND_MODULE(volatility, kelvox::indicators::volatility::Binding)
