/*
 * Registers the dema module with the Python binder. Binding names the single real input, the
 * period option, the DEMA output and the optional EMA output, puts both lines in one overlay
 * group, and hands over the three docstrings. The module macro at the end ties these static
 * members to the name dema, the same name the lane entry points use.
 */
#include "indicators/dema/dema.hpp"
#include "indicators/dema/dema_doc.hpp"
#include "indicators/dema/dema_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::dema {

struct Binding : python::binder::FirstWording {
    using Options = dema::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"dema"};
    // Its position is the optional index: index 0 of sel is what makes dema::indicator fill the
    // EMA line.
    static constexpr std::string_view optional[] = {"ema"};
    static constexpr std::string_view group[] = {"dema", "ema"};
    // Both lines go in one overlay group, so the EMA is drawn alongside the DEMA it is built from.
    static constexpr types::DisplayGroup groups[] = {{"dema_ema", "EMA", group, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"dema", "Double Exponential Moving Average", ins, opts, outs,
                                               optional, groups, types::IndicatorType::Trend};

    // The option count is checked before the input count, there is no range
    // check in the wrapper, and a computation error is a ValueError.
    static constexpr python::binder::Order order = python::binder::Order::OptionsFirst;
    static constexpr python::binder::IndicatorErrors indicator_errors =
        python::binder::IndicatorErrors::CalcValueError;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;
};

}  // namespace kelvox::indicators::dema

// Uses the module name dema, which also labels KELVOX_LANE_ENTRY_POINTS in dema_lanes.hpp.
KELVOX_BIND_MODULE(dema, kelvox::indicators::dema::Binding)
