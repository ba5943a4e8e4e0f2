/*
 * Registers ROCR with the Python binder: one input, real; one option, period; one output, rocr. It
 * adds a display group, momentum metadata and the multi-asset docstring.
 */
#include "indicators/rocr/rocr.hpp"
#include "indicators/rocr/rocr_doc.hpp"
#include "indicators/rocr/rocr_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::rocr {

// Second wording; only simd_by_assets has docstring text.
struct Binding : python::binder::Defaults {
    using Options = rocr::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"rocr"};
    static constexpr types::DisplayGroup groups[] = {{"rocr", "ROCR", outs, "", types::DisplayType::Indicator}};
    // The empty braces give ROCR no optional outputs, unlike ROC's momentum.
    static constexpr types::IndicatorInfo info{"rocr", "Rate of Change Ratio",        ins, opts, outs, {},
                                               groups, types::IndicatorType::Momentum};

    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::rocr

KELVOX_BIND_MODULE(rocr, kelvox::indicators::rocr::Binding)
