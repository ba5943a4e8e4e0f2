/*
 * Registers the di module with the Python binder on its default settings: three price inputs, the
 * period, the two DI lines, and atr and tr as optional outputs, shown in two indicator panels.
 * Only the multi-asset call carries a docstring here.
 */
#include "indicators/di/di.hpp"
#include "indicators/di/di_doc.hpp"
#include "indicators/di/di_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::di {

// Second wording; no class docstring, and only simd_by_assets carries text
// besides its signature.
struct Binding : python::binder::Defaults {
    using Options = di::Options;
    static constexpr std::string_view ins[] = {"high", "low", "close"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"plus_di", "minus_di"};
    // Their positions are the optional indices: 0 selects atr and 1 selects tr, matching the
    // output slots allocated in di.cpp.
    static constexpr std::string_view opt_outs[] = {"atr", "tr"};
    static constexpr std::string_view group1[] = {"atr", "tr"};
    // The first group reuses outs, so both DI lines share one panel.
    static constexpr types::DisplayGroup groups[] = {{"di", "DI", outs, "", types::DisplayType::Indicator},
                                                     {"atr_tr", "True Range", group1, "", types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"di", "Directional Indicator", ins, opts, outs, opt_outs,
                                               groups, types::IndicatorType::Trend};

    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::di

KELVOX_BIND_MODULE(di, kelvox::indicators::di::Binding)
