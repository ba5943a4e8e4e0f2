/*
 * Binds the tema module for Python. The Binding names the one input, the period option and the
 * outputs, and attaches the texts of tema_doc.hpp to the single-series, multi-asset and
 * continuation functions.
 */
#include "indicators/tema/tema.hpp"
#include "indicators/tema/tema_doc.hpp"
#include "indicators/tema/tema_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::tema {

struct Binding : python::binder::FirstWording {
    using Options = tema::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"tema"};
    // These are in the order of the single-series selection, index 0 dema and index 1 ema, which
    // become outputs 1 and 2 after tema.
    static constexpr std::string_view optional[] = {"dema", "ema"};
    static constexpr std::string_view group[] = {"tema", "dema", "ema"};
    // All three averages sit in one overlay group.
    static constexpr types::DisplayGroup groups[] = {{"tema", "EMAs", group, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"tema", "Triple Exponential Moving Average", ins, opts, outs,
                                               optional, groups, types::IndicatorType::Trend};

    static constexpr bool repr = true;
    static constexpr bool native_signature = true;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr auto short_texts = python::docs::brief_short_texts;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;
};

}  // namespace kelvox::indicators::tema

KELVOX_BIND_MODULE(tema, kelvox::indicators::tema::Binding)
