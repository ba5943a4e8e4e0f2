/*
 * Registers the macd Python module. Binding names one input, the three periods, the three main
 * outputs and the two optional EMAs, and takes its docstrings from macd_doc.hpp. Including the
 * lane header expands the lane entry points for MacdDriver in this unit.
 */
#include "indicators/macd/macd.hpp"
#include "indicators/macd/macd_doc.hpp"
#include "indicators/macd/macd_lanes.hpp"
#include "python/binder.hpp"

namespace kelvox::indicators::macd {

struct Binding : python::binder::FirstWording {
    using Options = macd::Options;
    static constexpr std::string_view ins[] = {"real"};
    static constexpr std::string_view opts[] = {"short_period", "long_period", "signal_period"};
    static constexpr std::string_view outs[] = {"macd_line", "signal_line", "histogram"};
    // This order matches output slots 3 and 4, which Shape::init_state fills as the short and the
    // long EMA.
    static constexpr std::string_view opt_outs[] = {"short_ema", "long_ema"};
    // Line, signal and histogram share one indicator pane, and the two EMAs are drawn over the
    // input series.
    static constexpr types::DisplayGroup groups[] = {{"macd", "MACD", outs, "", types::DisplayType::Indicator},
                                                     {"short_ema_long_ema", "EMAs", opt_outs, "",
                                                      types::DisplayType::Overlay}};
    static constexpr types::IndicatorInfo info{"macd", "Moving Average Convergence Divergence", ins, opts, outs,
                                               opt_outs, groups, types::IndicatorType::Trend};

    static constexpr bool repr = true;
    static constexpr const char* indicator_doc = docs::indicator;
    static constexpr auto short_texts = python::docs::brief_short_texts;
    static constexpr const char* assets_doc = python::docs::standard_assets;
    static constexpr const char* batch_doc = docs::batch_indicator;
};

}  // namespace kelvox::indicators::macd

KELVOX_BIND_MODULE(macd, kelvox::indicators::macd::Binding)
