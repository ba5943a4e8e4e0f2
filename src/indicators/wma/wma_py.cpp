/*
 * Describes the wma indicator to the Python binder as compile-time constants on Binding: the names
 * of its input, option and outputs, an optional sma output, one overlay display group and the
 * docstrings. KELVOX_BIND_MODULE at the end receives that struct under the module name wma.
 */
#include "indicators/wma/wma.hpp"
#include "indicators/wma/wma_doc.hpp"
#include "indicators/wma/wma_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::wma {

struct Binding : python::binder::FirstWording {
    using Options = wma::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"wma"};
    // Outputs that can be switched on beside the main one; wma is always produced.
    static constexpr std::string_view optional[] = {"sma"};
    // The wma and sma outputs share one display group, so both can be drawn as one overlay.
    static constexpr std::string_view group_outs[] = {"wma", "sma"};
    static constexpr types::DisplayGroup groups[] = {
        {"wma", "Moving Averages", group_outs, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"wma", "Weighted Moving Average", ins, opts, outs, optional,
                                               groups, types::IndicatorType::Trend};

    // Both message constants hold the same text.
    static constexpr std::string_view indicator_count_message = "WMA requires exactly 1 option (period)";
    static constexpr std::string_view min_data_count_message = "WMA requires exactly 1 option (period)";
    static constexpr bool repr = true;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr auto short_texts = python::docs::brief_short_texts;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;
};

}  // namespace kelvox::indicators::wma

KELVOX_BIND_MODULE(wma, kelvox::indicators::wma::Binding)
