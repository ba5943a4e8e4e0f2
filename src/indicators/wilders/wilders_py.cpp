/*
 * Registers Wilder's smoothing with the Python binder. Binding names the input real, the option
 * period and the output wilders, and marks the indicator as a trend overlay; KELVOX_BIND_MODULE
 * builds the wilders submodule from it.
 */
#include "indicators/wilders/wilders.hpp"
#include "indicators/wilders/wilders_doc.hpp"
#include "indicators/wilders/wilders_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::wilders {

struct Binding : python::binder::Defaults {
    using Options = wilders::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"wilders"};
    static constexpr types::DisplayGroup groups[] = {
        {"wilders", "WILDERS", outs, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"wilders", "Wilder's Smoothing", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Trend};

    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::wilders

KELVOX_BIND_MODULE(wilders, kelvox::indicators::wilders::Binding)
