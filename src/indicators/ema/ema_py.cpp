/*
 * Binds EMA to Python. Binding lists one input, the period option and one output, grouped as an
 * overlay, and attaches the docstrings from ema_doc.hpp for the single-series call, the
 * multi-asset call and the continuation. The lane entry points come from ema_lanes.hpp.
 */
#include "indicators/ema/ema.hpp"
#include "indicators/ema/ema_doc.hpp"
#include "indicators/ema/ema_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::ema {

struct Binding : python::binder::FirstWording {
    using Options = ema::Options;
    // The input is named real rather than close, because the EMA smooths any one series.
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"ema"};
    static constexpr types::DisplayGroup groups[] = {{"ema", "EMA", outs, "", types::DisplayType::Overlay}};
    // The empty braces give no optional outputs, which matches "EMA has none" in the docstrings.
    static constexpr types::IndicatorInfo info{"ema", "Exponential Moving Average", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Trend};

    static constexpr bool repr = true;
    static constexpr bool native_signature = true;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr auto short_texts = python::docs::brief_short_texts;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;
};

}  // namespace kelvox::indicators::ema

KELVOX_BIND_MODULE(ema, kelvox::indicators::ema::Binding)
