/*
 * Registers the pivot point indicator as the Python module pivotpoint on the binder's Defaults,
 * with high, low and close as inputs and period as the one option. The seven levels are drawn
 * together as one trend overlay.
 */
#include "indicators/pivotpoint/pivotpoint.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::pivotpoint {

struct Binding : python::binder::Defaults {
    using Options = pivotpoint::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"period"};
    // Keep the order of the vector that each call returns, s3 first and r3 last, so that each name
    // labels its own level.
    static constexpr std::string_view outs[] = {"s3", "s2", "s1", "pp", "r1", "r2", "r3"};
    static constexpr types::DisplayGroup groups[] = {
        {"pivotpoint", "PIVOTPOINT", outs, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"pivotpoint", "Pivot Point", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Trend};

    static constexpr bool has_assets = false;
    static constexpr bool has_options = false;
};

}  // namespace kelvox::indicators::pivotpoint

KELVOX_BIND_MODULE(pivotpoint, kelvox::indicators::pivotpoint::Binding)
