/*
 * Registers the sma Python submodule. The Binding type supplies the name tables, the indicator
 * info built from them and the docstring pointers, and KELVOX_BIND_MODULE turns Binding into the
 * module.
 */
#include "indicators/sma/sma.hpp"
#include "indicators/sma/sma_doc.hpp"
#include "indicators/sma/sma_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::sma {

struct Binding : python::binder::FirstWording {
    using Options = sma::Options;
    // info and groups below are built from these three arrays, so renaming or reordering an entry
    // here changes every table that lists the input, option or output names.
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"period"};
    static constexpr std::string_view outs[] = {"sma"};
    static constexpr types::DisplayGroup groups[] = {{"sma", "SMA", outs, "", types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"sma", "Simple Moving Average", ins, opts, outs, {}, groups,
                                               types::IndicatorType::Trend};

    static constexpr bool repr = true;
    static constexpr bool native_signature = true;
    // The texts come from the sma docs namespace: one for the single-series indicator, one for the
    // by-assets call and one for the batch call.
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr auto short_texts = python::docs::brief_short_texts;
    static constexpr const char* assets_doc = docs::simd_by_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;

};

}  // namespace kelvox::indicators::sma

KELVOX_BIND_MODULE(sma, kelvox::indicators::sma::Binding)
