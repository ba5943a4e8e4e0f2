/*
 * Describes DPO to the Python binder. Binding names the one input, the period option, the dpo
 * output and the optional sma output, and sorts them into display groups. It reuses the long
 * docstring for simd_by_assets, and KELVOX_BIND_MODULE receives the Binding as a whole.
 */
#include "indicators/dpo/dpo.hpp"
#include "indicators/dpo/dpo_doc.hpp"
#include "indicators/dpo/dpo_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::dpo {

// Second wording; only simd_by_assets has a docstring beyond its signature.
struct Binding : python::binder::Defaults {
    using Options = dpo::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"dpo"};
    // Position 0 here is optional output 0, the selection that makes batch_indicator and the lanes
    // write sma.
    static constexpr std::string_view optional[] = {"sma"};
    static constexpr std::string_view dpo_group[] = {"dpo"};
    static constexpr std::string_view sma_group[] = {"sma"};
    // dpo is shown as an Indicator; sma is an Overlay because it is a mean of the input and so has
    // the input's scale.
    static constexpr types::DisplayGroup groups[] = {{"dpo", "DPO", dpo_group, "", types::DisplayType::Indicator},
                                                     {"sma", "SMA", sma_group, "", types::DisplayType::Overlay}};
    // Joins the name lists above into one record, filed under the Cycle category.
    static constexpr types::IndicatorInfo info{"dpo", "Detrended Price Oscillator", ins, opts, outs, optional, groups,
                                               types::IndicatorType::Cycle};
    static constexpr const char* assets_doc = docs::simd_by_assets;
};

}  // namespace kelvox::indicators::dpo

KELVOX_BIND_MODULE(dpo, kelvox::indicators::dpo::Binding)
