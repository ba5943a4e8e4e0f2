/*
 * Registers CVI with the Python binder: two inputs, high and low; one option, period; one output,
 * cvi. That output is drawn as a single indicator group in the volatility category, and by-assets
 * calls reuse the shared SIMD documentation text.
 */
#include "indicators/cvi/cvi.hpp"
#include "indicators/cvi/cvi_doc.hpp"
#include "indicators/cvi/cvi_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::cvi {

struct Binding : python::binder::Defaults {
    using Options = cvi::Options;
    static constexpr std::string_view ins[] = {"high", "low"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"cvi"};
    static constexpr types::DisplayGroup groups[] = {{"cvi", "CVI", outs, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{
        "cvi", "Chaikin Volatility Indicator", ins, opts, outs, {}, groups, types::IndicatorType::Volatility};

    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::cvi

KELVOX_BIND_MODULE(cvi, kelvox::indicators::cvi::Binding)
