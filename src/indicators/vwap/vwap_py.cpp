/*
 * Registers VWAP with the Python module: high, low, close and volume in, and the vwap output with
 * the optional typprice. Both are drawn together in one price overlay group.
 */
#include "indicators/vwap/vwap.hpp"
#include "indicators/vwap/vwap_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::vwap {

// Second wording, no options and no multi-option path.
struct Binding : python::binder::Defaults {
    using Options = vwap::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close", "volume"};
    static constexpr std::string_view outs[] = {"vwap"};
    static constexpr std::string_view optional[] = {"typprice"};
    static constexpr std::string_view group_outs[] = {"vwap", "typprice"};
    static constexpr types::DisplayGroup groups[] = {{"vwap", "Price", group_outs, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"vwap", "Volume Weighted Average Price", ins, {}, outs, optional, groups,
                                               types::IndicatorType::Trend};

    // The call takes no option values, and info's empty options list matches this.
    static constexpr bool has_options = false;
};

}  // namespace kelvox::indicators::vwap

KELVOX_BIND_MODULE(vwap, kelvox::indicators::vwap::Binding)
