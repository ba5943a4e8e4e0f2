/*
 * Binds KVO into the Python module. There is one main output, the oscillator, and two optional
 * ones, the short and long EMAs, in the order Shape::firsts lists them. Each has its own display
 * group of type Indicator, under the volume category.
 */
#include "indicators/kvo/kvo.hpp"
#include "indicators/kvo/kvo_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::kvo {

struct Binding : python::binder::Defaults {
    using Options = kvo::Options;
    // This order must match Shape::step's x[0 .. 3], which force reads as high, low, close,
    // volume.
    static constexpr std::string_view ins[] = {"high", "low", "close", "volume"};
    static constexpr std::string_view opts[] = {"short_period", "long_period"};
    static constexpr std::string_view outs[] = {"kvo"};
    static constexpr std::string_view opt_outs[] = {"short_ema", "long_ema"};
    static constexpr types::DisplayGroup groups[] = {{"kvo", "KVO", outs, "", types::DisplayType::Indicator},
                                                     {"short_ema_long_ema", "Volume Force EMAs", opt_outs, "",
                                                      types::DisplayType::Indicator}};
    static constexpr types::IndicatorInfo info{"kvo", "Klinger Volume Oscillator", ins, opts, outs, opt_outs, groups,
                                               types::IndicatorType::Volume};

    static constexpr const char* class_doc = "";
    static constexpr const char* assets_doc = python::docs::standard_assets;
};

}  // namespace kelvox::indicators::kvo

KELVOX_BIND_MODULE(kvo, kelvox::indicators::kvo::Binding)
